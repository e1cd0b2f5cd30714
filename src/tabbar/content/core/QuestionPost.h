#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

// What the question pages send and read: the list query, the body of a posted question and
// the rows of a list reply.
namespace QuestionPost {

// "user_id=…&demand_id=…&page=…", the text the list call Base64-encodes.
QString listQuery(const QString &userId, const QString &demandId, qint64 page);

// The seven pairs of a text question, every one present ("" for a value not known yet), the
// content with its line breaks and tabs written out as the server stores them.
QVariantMap body(const QString &userId, const QString &content, const QString &returnId,
                 const QString &returnUserId, const QString &demandId);

// The pairs of a question in which a value not known yet (a null text) is left out and every
// other one is sent as a text, the empty text included; the content escaped as above.
QVariantMap bodyLeavingUnset(const QString &userId, const QString &content,
                             const QString &voiceTime, const QString &returnId,
                             const QString &returnUserId, const QString &type,
                             const QString &demandId);

// The dictionaries of a list reply; anything else in it is no question.
QVariantList questions(const QVariantList &items);

} // namespace QuestionPost
