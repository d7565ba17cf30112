#pragma once

#include <QtCore/qcontainerfwd.h>

#include <functional>

// Sets Qt's plugin folders before the application object is made to what choose() makes of
// the list Qt works out then, and keeps the folders of foreign (absolute, canonical paths) out
// of the list that Qt works out again while it makes the application object, where it adds the
// executable's folder. Both systems' sides use it.
void SetPluginPathsBeforeApplication(const QStringList &foreign,
                                     const std::function<QStringList(const QStringList &)> &choose);
