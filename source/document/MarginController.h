#pragma once

#include "printing/PrintInfo.h"
#include "printing/QVTMPageLayoutDialog.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

// The user default that remembers the unit of the margin fields.
inline constexpr auto kQVTMarginUnitsKey = "QVTMarginUnitsKey";

// Receives the print settings the margins sheet edited, and may host it.
class MarginControllerDelegate
{
public:
    virtual ~MarginControllerDelegate() = default;
    virtual void setPrintInfo(const PrintInfo &printInfo) = 0;
    // A delegate that offers no window gets no margins sheet and a page
    // set-up that runs on its own.
    virtual bool offersWindow() const { return false; }
    virtual QWidget *window() const { return nullptr; }
};

// Sets the four page margins of a print set-up in inches, millimetres or
// points, in a sheet of its own or below the page set-up's choices, and
// hands the result to its delegate. One controller per process.
class MarginController
{
public:
    // Unit codes as stored in the user defaults; any other code is points.
    enum MarginUnit { Inches = 0, Millimetres = 1, Points = 2 };

    static MarginController &sharedInstance();
    MarginController(const MarginController &) = delete;
    MarginController &operator=(const MarginController &) = delete;

    static double pointsPerUnit(int unit);
    // The stored unit; 0 (inches) when the default is absent.
    static int marginUnits();

    // Builds the margins window and the view with the fields.
    void loadNib();

    // The margins sheet on the delegate's window.
    void pageMargins();
    // The sheet's buttons: 1 (OK) applies the fields, any other tag nothing.
    void dismissMarginSheet(int tag);
    // The page set-up with the margin fields below its choices.
    void doPageLayout();

    // Applies the fields to the print settings and hands them to the
    // delegate. False, with a beep and nothing changed, for a field that
    // holds no number or margins the paper has no room for.
    bool setPageMargins();

    const PrintInfo &printInfo() const { return m_printInfo; }
    void setPrintInfo(const PrintInfo &printInfo);

    // The unit choice and the four fields from the print settings.
    void prepareMarginView();
    double convertToPoints(double value) const;
    // The unit choice: rescales the fields and stores the new unit.
    void changeMarginUnits();
    // The smallest symmetric margins the imageable area allows.
    void useMinimumMargins();

    QDialog *window() const { return m_marginWindow; }
    MarginControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(MarginControllerDelegate *delegate) { m_delegate = delegate; }
    void showMarginsAsSheet(bool) { }

    QWidget *marginView() const { return m_marginView; }
    QButtonGroup *marginUnitsChoice() const { return m_marginUnits; }
    QLineEdit *leftMarginField() const { return m_leftMargin; }
    QLineEdit *rightMarginField() const { return m_rightMargin; }
    QLineEdit *topMarginField() const { return m_topMargin; }
    QLineEdit *bottomMarginField() const { return m_bottomMargin; }
    // The page set-up while it is shown.
    QVTMPageLayoutDialog *pageLayoutDialog() const { return m_pageLayout; }

private:
    MarginController();

    void marginSheetDidEnd(int returnCode);
    void didEndPageLayout(int returnCode);
    void takeBackMarginView();
    void setFieldValue(QLineEdit *field, double value) const;
    std::optional<double> fieldValue(const QLineEdit *field) const;

    PrintInfo m_printInfo;
    MarginControllerDelegate *m_delegate = nullptr;
    QPointer<QDialog> m_marginWindow;
    QPointer<QWidget> m_marginView;
    QPointer<QVTMPageLayoutDialog> m_pageLayout;
    // All inside the margins window, which a host window may take down.
    QPointer<QButtonGroup> m_marginUnits;
    QPointer<QLineEdit> m_leftMargin;
    QPointer<QLineEdit> m_rightMargin;
    QPointer<QLineEdit> m_topMargin;
    QPointer<QLineEdit> m_bottomMargin;
};

// A delegate made of two functions, for a window that hosts the sheets
// without being a delegate itself. Leaves the controller when it goes.
class MarginControllerHost : public MarginControllerDelegate
{
public:
    MarginControllerHost(std::function<QWidget *()> window, std::function<void(const PrintInfo &)> receivePrintInfo);
    ~MarginControllerHost() override;

    void setPrintInfo(const PrintInfo &printInfo) override;
    bool offersWindow() const override { return true; }
    QWidget *window() const override;

private:
    std::function<QWidget *()> m_window;
    std::function<void(const PrintInfo &)> m_receivePrintInfo;
};
