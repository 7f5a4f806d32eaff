// Alt plus an underlined letter acts at once only when one control of the window has
// that letter: the access keys of a window's controls, and the letters two of them
// share.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class QWidget;

// The access key of a caption: the letter after a single '&' ("&&" is a plain '&'),
// in upper case; a null QChar where there is none.
QChar AccessKey(const QString& caption);

struct AccessKeyOptions {
    // Only the controls a key reaches as the window stands: enabled ones, and labels
    // only where they hand the key to a shown, enabled buddy. Otherwise every shown
    // control with a caption counts, enabled or not.
    bool reachableOnly = false;
};

// Every letter that two or more shown controls of the window share: buttons, check and
// option buttons, frames, labels and the menus of a menu bar; and within each menu of
// the window (a place of its own while it is open), its items. Each finding names the
// window, the letter and the controls with their captions.
QStringList SharedAccessKeys(QWidget* window, AccessKeyOptions options = {});
