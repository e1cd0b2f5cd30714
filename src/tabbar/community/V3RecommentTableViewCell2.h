#pragma once

#include "V3RecommentTableViewCell.h"

// A comment on the sent page of my comments: the received page's row with a delete mark in
// place of the arrow, shown while the comment is marked for deletion.
class V3RecommentTableViewCell2 : public V3RecommentTableViewCell
{
    Q_OBJECT
public:
    V3RecommentTableViewCell2(Style style, const QString &reuseIdentifier,
                              QWidget *parent = nullptr);

    // Turns the delete mark over.
    void deleteItem();
    void clean() override;

    platform::ImageView *jian = nullptr;
};
