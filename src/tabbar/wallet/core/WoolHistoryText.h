#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The texts of the wallet's two histories: a row's three labels and the withdrawn total.
// Row values are read in their text form (a number shows as its digits, a missing value as
// nothing).
namespace WoolHistoryText {

struct Row
{
    QString content; // the title
    QString riqi; // the date text
    QString jia; // the signed amount
};

// An income or spending row: `type` "1" (the text only) is spending, shown with a minus.
Row income(const QVariantMap &row);
// A withdrawal row, always with a plus.
Row withdrawal(const QVariantMap &row);

// The number a value stands for, as the server's clients read a decimal: a number is itself;
// a text gives its leading decimal number after blanks ("12.5元" is 12.5); anything else, a
// text without one, or a value past the double range gives 0.
double numberValue(const QVariant &value);
// "%.1f" of the number value of a withdrawal reply's top-level `his_rmb`.
QString total(const QVariant &reply);
// "总提现：<total>元".
QString totalCaption(const QString &total);

} // namespace WoolHistoryText
