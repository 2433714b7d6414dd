#pragma once
// One tab of the reports page. The page reads every tab for the range of days it shows
// before it shows any of them: a failed read leaves every tab as it was.

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>

namespace kestrova {

class ReportPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The tab's title in the language of the moment, as written (an "&" is the sign).
    virtual QString title() const = 0;
    // Reads what the tab shows for the days from `from` to `to`, both whole, and returns
    // what shows it. Throws on a store failure, having shown nothing.
    virtual std::function<void()> read(const QDate& from, const QDate& to) = 0;
    // The texts the tab keeps, in the language of the moment.
    virtual void retranslate() = 0;
    // Whether the person at the till is shown the tab at all.
    virtual bool open_to_current_user() const { return true; }
    // Cost and profit figures shown, or hidden from whoever may not see them.
    virtual void show_profit_figures(bool /*shown*/) { }
    // What the tab keeps to the day by itself follows the till's clock to `today`.
    virtual void follow_today(const QDate& /*today*/) { }
    // The person turned to the tab, or it was read again while in front.
    virtual void became_current() { }

signals:
    // The tab changed the books (an expense saved or deleted): every tab reads them again.
    void books_changed();
};

} // namespace kestrova
