/*
 * Reads and writes the link from a match template to its transaction template; the getter uses a
 * resolved property description, the setter the property's name.
 */
#include "transactiontemplates/QVTMatchTemplate.h"

#include "transactiontemplates/QVTTransactionTemplate.h"

#include "store/EntityKeys.h"
#include "store/ObjectCast.h"

namespace {

// The property is looked up by name when the keys are built for an entity, which spares the getter
// from naming it.
struct MatchTemplateKeys
{
    explicit MatchTemplateKeys(const mirvo::EntityDescription *e = nullptr)
        : transactionTemplate(mirvo::keyNamed(e, QStringLiteral("transactionTemplate")))
    {
    }

    const mirvo::PropertyDescription *transactionTemplate;
};

} // namespace

QVTTransactionTemplate *QVTMatchTemplate::transactionTemplate() const
{
    return mirvo::objectCast<QVTTransactionTemplate>(
        toOne(mirvo::entityKeys<MatchTemplateKeys>(entity()).transactionTemplate));
}

void QVTMatchTemplate::setTransactionTemplate(QVTTransactionTemplate *transactionTemplate)
{
    setToOne(QStringLiteral("transactionTemplate"), transactionTemplate);
}
