/*
 * Lets a test run the same checks over four comment cell classes, picked by name. A name from
 * rowClasses selects the same class in makeRow and in staticHeight, so a row can be compared with
 * the height its class works out from the same map. Both end in V3RecommentTableViewCell2 for a
 * name they do not know, so a new class needs a branch in both as well as an entry in the list.
 */
#pragma once

#include "tabbar/community/CommentRowCell.h"
#include "tabbar/community/V3JBTableViewCell.h"
#include "tabbar/community/V3RecommentTableViewCell.h"
#include "tabbar/community/V3RecommentTableViewCell2.h"
#include "tabbar/community/V3WDTableViewCell.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace rowtest {

// The four voice rows by name, with their static height routines.
inline CommentRowCell *makeRow(const QString &cls)
{
    using Style = platform::TableViewCell::Style;
    // Rows are made with new and given no parent here, so their lifetime is up to the caller.
    if (cls == QLatin1String("V3WDTableViewCell"))
        return new V3WDTableViewCell(Style::Default, "courseCell");
    if (cls == QLatin1String("V3JBTableViewCell"))
        return new V3JBTableViewCell(Style::Default, "jbCell");
    if (cls == QLatin1String("V3RecommentTableViewCell"))
        return new V3RecommentTableViewCell(Style::Default, "recommentCell");
    return new V3RecommentTableViewCell2(Style::Default, "resendCell");
}

inline std::optional<qreal> staticHeight(const QString &cls, const QVariantMap &dic)
{
    if (cls == QLatin1String("V3WDTableViewCell"))
        return V3WDTableViewCell::heightForDic(dic);
    if (cls == QLatin1String("V3JBTableViewCell"))
        return V3JBTableViewCell::heightForDic(dic);
    if (cls == QLatin1String("V3RecommentTableViewCell"))
        return V3RecommentTableViewCell::heightForDic(dic);
    return V3RecommentTableViewCell2::heightForDic(dic);
}

inline const QStringList &rowClasses()
{
    static const QStringList all {"V3WDTableViewCell", "V3JBTableViewCell",
                                  "V3RecommentTableViewCell", "V3RecommentTableViewCell2"};
    return all;
}

// Flags and counts are text here, not numbers or booleans.
inline QVariantMap textComment(const QString &id, const QString &content)
{
    return {{"id", id},
            {"userid", "77"},
            {"headportrait", QString()},
            {"nickname", QStringLiteral("评论者%1").arg(id)},
            {"type", "1"},
            {"content", content},
            {"voice", QString()},
            {"voice_time", QString()},
            {"difftime", QStringLiteral("3分钟前")},
            {"is_v", "0"},
            {"is_click_like", "0"},
            {"click_like_num", "4"},
            {"demand_id", "3"}};
}

// Starts from a text comment, so fields not overridden here stay equal in both kinds. The seconds
// may be text or a number.
inline QVariantMap voiceComment(const QString &id, const QString &url, const QVariant &seconds)
{
    QVariantMap dic = textComment(id, QStringLiteral("[语音]"));
    dic["type"] = "2";
    dic["voice"] = url;
    dic["voice_time"] = seconds;
    return dic;
}

// Repeats a 31-character sentence and cuts the surplus: 40 characters take two copies, 62, cut to
// 40. Zero gives an empty string.
inline QString longChinese(int characters)
{
    static const QString words
        = QStringLiteral("晚上好这个视频拍得真不错我看了好几遍，下次一起去海边看日落吧。");
    QString out;
    out.reserve(characters);
    while (out.size() < characters)
        out += words;
    out.truncate(characters);
    return out;
}

} // namespace rowtest
