/*
 * Feeds a table with one cell for each map in accountArray and passes the map of a tapped row to
 * the callback given at construction.
 */
#include "AccountListSource.h"

#include "V2Tixian1TableViewCell.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

platform::TableViewCell *AccountListSource::cellForRowAtIndexPath(platform::TableView *tableView,
                                                                  const platform::IndexPath &path)
{
    // The cast gives null both when no cell is waiting for reuse and when it is of another type;
    // either way a new one is made.
    auto *cell = qobject_cast<V2Tixian1TableViewCell *>(tableView->dequeueReusableCell(identifier));
    if (!cell) {
        cell = new V2Tixian1TableViewCell(platform::TableViewCell::Style::Default, identifier);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    // A row outside the array still gets a cell, but setDic() is skipped.
    if (path.row >= 0 && path.row < accountArray.size())
        cell->setDic(accountArray.at(path.row).toMap());
    return cell;
}

qreal AccountListSource::heightForRowAtIndexPath(platform::TableView *, const platform::IndexPath &)
{
    return platform::Screen::w(50);
}

void AccountListSource::didSelectRowAtIndexPath(platform::TableView *,
                                                const platform::IndexPath &path)
{
    // Calling an empty std::function throws, so a missing callback makes the tap do nothing.
    if (path.row < 0 || path.row >= accountArray.size() || !m_tapped)
        return;
    m_tapped(accountArray.at(path.row).toMap());
}
