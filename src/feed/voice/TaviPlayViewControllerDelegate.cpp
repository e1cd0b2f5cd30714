/*
 * A destroyed row reports itself, since the player keeps a raw pointer.
 */
#include "TaviPlayViewControllerDelegate.h"

#include "TaviPlayViewController.h"

TaviPlayViewControllerDelegate::~TaviPlayViewControllerDelegate()
{
    TaviPlayViewController::delegateGone(this);
}
