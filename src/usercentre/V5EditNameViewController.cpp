/*
 * Supplies the shared text editor with the nickname's settings; the limit of 15 matches the 1-15
 * stated in the prompt text.
 */
#include "V5EditNameViewController.h"

V5EditNameViewController::V5EditNameViewController(QObject *parent)
    : ProfileTextEditor(nicknameDesign(), parent)
{ }

ProfileTextEditor::Design V5EditNameViewController::nicknameDesign()
{
    return {QStringLiteral("修改昵称"),
            QStringLiteral("昵称，1-15字"),
            15,
            QStringLiteral("请输入昵称"),
            QStringLiteral("nickname"),
            true,
            8002};
}
