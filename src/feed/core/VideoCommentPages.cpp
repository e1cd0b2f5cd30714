#include "VideoCommentPages.h"

#include "common/QDVText.h"
#include "network/ReplyRule.h"

#include <QJsonDocument>

VideoCommentPages::VideoCommentPages()
{
    m_list.firstPage = PagedList::FirstPage::Appends;
    m_list.failedPage = PagedList::FailedPage::SteppedBack;
    m_list.rowKey = &VideoCommentPages::rowKey;
}

VideoCommentPages::Ticket VideoCommentPages::again()
{
    return m_list.again();
}

VideoCommentPages::Ticket VideoCommentPages::afterSend()
{
    m_list.stepBack();
    return m_list.again();
}

std::optional<VideoCommentPages::Ticket> VideoCommentPages::footer()
{
    return m_list.nextPage();
}

VideoCommentPages::Change VideoCommentPages::apply(const Ticket &ticket, bool success,
                                                   const QVariant &result)
{
    if (!m_list.isCurrent(ticket))
        return Change::Dropped;
    // A lost connection ends nothing: the chain halts on the page it asked for, and the
    // next re-poll asks that page again.
    if (!success && result.typeId() == QMetaType::QString
        && result.toString() == ReplyRule::timeoutText())
        return Change::Lost;
    if (!success) {
        m_list.apply(ticket, false, result);
        return Change::Failed;
    }
    const QVariantMap reply = result.toMap();
    const QVariantList info = reply.value("info").toList();
    if (QDV::integerValue(reply.value("code")) != 1203)
        m_tempArray = info;
    // Rows already shown stay where they are: a last page asked again, overlapping replies
    // of the chain and the re-poll, and the reload after a send bring them back.
    m_list.apply(ticket, true, info);
    return Change::Added;
}

QVariantList VideoCommentPages::detailArray() const
{
    QVariantList rows;
    rows.reserve(m_list.count());
    for (const PagedList::Row &row : m_list.rows())
        rows.append(*row);
    return rows;
}

QString VideoCommentPages::rowKey(const QVariantMap &row)
{
    const QString id = row.value("comment_id").toString();
    if (!id.isEmpty())
        return QStringLiteral("id:") + id;
    return QStringLiteral("row:")
        + QString::fromUtf8(
               QJsonDocument::fromVariant(QVariant(row)).toJson(QJsonDocument::Compact));
}
