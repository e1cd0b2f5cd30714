/*
 * Hands the shared ProfileTextEditor its signature settings; the function is static because it
 * runs before the base class is constructed.
 */
#include "V5signViewController.h"

V5signViewController::V5signViewController(QObject *parent)
    : ProfileTextEditor(signatureDesign(), parent)
{ }

ProfileTextEditor::Design V5signViewController::signatureDesign()
{
    return {QStringLiteral("个性签名"),
            QStringLiteral("个性签名，30字以内"),
            30,
            QStringLiteral("请输入签名"),
            QStringLiteral("label"),
            false,
            8004};
}
