#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace platform {

class ImageView;
class Label;

// A row of a TableView. Screens subclass it (children go straight onto the cell) or use
// the built-in text label, detail label and image view of the standard styles. The table
// reuses cells by their identifier: prepareForReuse() runs before a cell comes back.
class TableViewCell : public QWidget
{
    Q_OBJECT
public:
    enum class Style { Default, Value1, Value2, Subtitle };
    enum class SelectionStyle { None, Default };
    enum class Accessory { None, DisclosureIndicator, Checkmark };

    explicit TableViewCell(Style style = Style::Default, const QString &reuseIdentifier = {},
                           QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_identifier; }
    Style style() const { return m_style; }

    // Where subviews go; the cell itself, as the rows of this application add them there.
    QWidget *contentView() { return this; }

    // The standard parts, made on first use.
    Label *textLabel();
    Label *detailTextLabel();
    ImageView *imageView();

    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setAccessoryType(Accessory accessory);
    Accessory accessoryType() const { return m_accessory; }
    // A widget shown at the right edge in place of the accessory mark (owned by the cell).
    void setAccessoryView(QWidget *view);
    QWidget *accessoryView() const { return m_accessoryView; }

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // Before the table hands the cell out again.
    virtual void prepareForReuse();

    // Draws a line at the bottom (the table's separators), from `inset` to the right edge.
    void setSeparator(bool shown, const QColor &color, int inset);

Q_SIGNALS:
    void pressed();
    void tapped();

protected:
    // At every change of size, after the built-in parts are placed.
    virtual void layoutSubviews();
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void layoutParts();

    QString m_identifier;
    Style m_style;
    QPointer<Label> m_text;
    QPointer<Label> m_detail;
    QPointer<ImageView> m_image;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    Accessory m_accessory = Accessory::None;
    QPointer<QWidget> m_accessoryView;
    QColor m_background = Qt::white;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_pressing = false;
    bool m_separator = false;
    QColor m_separatorColor;
    int m_separatorInset = 15;
};

} // namespace platform
