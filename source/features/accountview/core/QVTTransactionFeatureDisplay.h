#pragma once

#include <QString>

class QVTTransaction;

// What the register shows of a transaction as a whole.
namespace QVTTransactionFeatureDisplay {

// The application's default pictures of transactions.
inline constexpr auto kDefaultTransactionImageURL = ":/accountview/images/Default_Transaction.png";
inline constexpr auto kDefaultSecurityTransactionImageURL = ":/accountview/images/Default_Security_Tran.png";

// The attached file when the attachment is marked as the display image, else
// the default picture of the transaction's kind (security trades have their own).
QString imageURL(const QVTTransaction &transaction);
// The attached file when the attachment is marked as the display image and
// names a file; empty otherwise.
QString attachmentImageURL(const QVTTransaction &transaction);
// Asking never makes an attachment.
bool hasFileAttachment(const QVTTransaction &transaction);

} // namespace QVTTransactionFeatureDisplay
