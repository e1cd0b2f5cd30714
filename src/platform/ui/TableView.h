#pragma once

#include "IndexPath.h"
#include "ScrollView.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <map>
#include <vector>

namespace platform {

class Button;
class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;

// The phone's table view: a vertical list that asks its data source for sections, rows and
// cells and its delegate for heights, section headers and footers. Only the rows in sight
// have cell widgets; a row that scrolls out gives its cell back to a reuse queue under its
// identifier, where dequeueReusableCell() finds it again, so a list of any length keeps a
// handful of cells. Rows the data source allows can be swiped left to show a delete
// button. Data is read on reloadData() (and once when the table is first laid out).
class TableView : public ScrollView
{
    Q_OBJECT
public:
    enum class Style { Plain, Grouped };
    enum class SeparatorStyle { None, SingleLine };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class RowAnimation { None, Fade };

    explicit TableView(QWidget *parent = nullptr, Style style = Style::Plain);
    TableView(const QRect &frame, Style style, QWidget *parent);
    ~TableView() override;

    Style style() const { return m_style; }
    void setDataSource(TableViewDataSource *dataSource);
    TableViewDataSource *dataSource() const { return m_dataSource; }
    void setDelegate(TableViewDelegate *delegate);
    TableViewDelegate *delegate() const { return m_delegate; }

    void setRowHeight(qreal height);
    qreal rowHeight() const { return m_rowHeight; }
    void setSectionHeaderHeight(qreal height) { m_sectionHeaderHeight = height; }
    void setSectionFooterHeight(qreal height) { m_sectionFooterHeight = height; }

    // Views above the first and after the last section; their height is their own. The
    // table keeps them (and an earlier one stays with the table, hidden).
    void setTableHeaderView(QWidget *view);
    QWidget *tableHeaderView() const { return m_tableHeader; }
    void setTableFooterView(QWidget *view);
    QWidget *tableFooterView() const { return m_tableFooter; }

    void setSeparatorStyle(SeparatorStyle style);
    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorColor(const QColor &color);
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsSelection() const { return m_allowsSelection; }

    void reloadData();
    // Row changes re-read the data source (no row animations), except rows inserted at the
    // end of the last section: only those are measured, the cells in sight stay as they are,
    // and with RowAnimation::Fade the new cells in sight fade in (on the platform clock).
    void insertRowsAtIndexPaths(const QList<IndexPath> &paths,
                                RowAnimation animation = RowAnimation::None);
    void deleteRowsAtIndexPaths(const QList<IndexPath> &paths);
    void reloadRowsAtIndexPaths(const QList<IndexPath> &paths);
    void reloadSections(const QList<int> &sections);
    void beginUpdates();
    void endUpdates();

    TableViewCell *dequeueReusableCell(const QString &identifier);

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const;
    TableViewCell *cellForRowAtIndexPath(const IndexPath &path) const;
    // The row a visible cell shows, or an invalid path (-1, -1).
    IndexPath indexPathForCell(const TableViewCell *cell) const;
    // The row at a point of the content, or an invalid path.
    IndexPath indexPathForRowAtPoint(const QPointF &contentPoint) const;
    QList<TableViewCell *> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    // A row's rectangle in content coordinates.
    QRectF rectForRowAtIndexPath(const IndexPath &path) const;
    QRectF rectForHeaderInSection(int section) const;
    void scrollToRowAtIndexPath(const IndexPath &path, ScrollPosition position, bool animated);

    void selectRowAtIndexPath(const IndexPath &path, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath &path, bool animated);
    IndexPath indexPathForSelectedRow() const { return m_selected; }

    // Length of the fade of inserted rows.
    static constexpr int rowFadeMs = 300;

    // Cell widgets alive in the table, in sight and in the reuse queue together.
    int liveCellCount() const;
    // The row swiped open, or an invalid path; its delete button while open.
    IndexPath swipedIndexPath() const { return m_swipeOpen ? m_swipePath : IndexPath {-1, -1}; }
    Button *deleteButton() const { return m_deleteButton; }
    void closeSwipe(bool animated = true);

protected:
    void backgroundColorChanged() override;
    void offsetChanged(const QPointF &old) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool canSwipe(const QPoint &position) const override;
    void beginSwipe(const QPoint &position) override;
    void swipeMoved(qreal dx) override;
    void swipeEnded() override;

private:
    struct Section
    {
        qreal top = 0;
        qreal headerHeight = 0;
        qreal footerHeight = 0;
        int rowCount = 0;
        int firstRow = 0;
        QPointer<QWidget> header;
        QPointer<QWidget> footer;
        bool headerAsked = false;
        bool footerAsked = false;
    };

    void computeLayout();
    bool appendRows(const QList<IndexPath> &paths, RowAnimation animation);
    void fadeIn(TableViewCell *cell);
    void stopFade(TableViewCell *cell);
    void layoutVisible();
    void placeSectionViews(qreal top, qreal bottom);
    int flatIndex(const IndexPath &path) const;
    IndexPath pathForFlat(int flat) const;
    void enqueue(TableViewCell *cell);
    void adopt(TableViewCell *cell);
    void cellTapped(TableViewCell *cell);
    void configureSeparator(TableViewCell *cell);
    void setSwipeOffset(qreal offset);
    int deleteButtonWidth() const;
    int scrollY() const;

    Style m_style;
    TableViewDataSource *m_dataSource = nullptr;
    TableViewDelegate *m_delegate = nullptr;
    QWidget *m_viewport = nullptr;
    qreal m_rowHeight = 44;
    qreal m_sectionHeaderHeight = -1;
    qreal m_sectionFooterHeight = -1;
    QPointer<QWidget> m_tableHeader;
    QPointer<QWidget> m_tableFooter;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    QColor m_separatorColor = QColor(200, 199, 204);
    bool m_allowsSelection = true;

    std::vector<Section> m_sections;
    std::vector<qreal> m_rowTop;
    std::vector<qreal> m_rowHeightOf;
    qreal m_sectionsBottom = 0;
    std::map<int, QPointer<TableViewCell>> m_visible;
    QHash<QString, QList<QPointer<TableViewCell>>> m_queue;
    IndexPath m_selected {-1, -1};
    bool m_needsReload = true;
    bool m_laying = false;
    int m_updates = 0;
    int m_lastScrollY = 0;

    IndexPath m_swipePath {-1, -1};
    bool m_swipeOpen = false;
    qreal m_swipeOffset = 0;
    Button *m_deleteButton = nullptr;
    QPointer<class Animation> m_swipeAnimation;
    QHash<TableViewCell *, QPointer<class Animation>> m_fades;
};

} // namespace platform
