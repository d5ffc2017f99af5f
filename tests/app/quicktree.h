#pragma once

#include <QList>
#include <QSignalSpy>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>
#include <QVariant>

// Finding and pressing controls of a running QML tree, the way a tester would.
namespace QuickTree {

// Depth-first over the visual children; also finds items hidden by a stack layout.
template<typename Predicate>
QQuickItem *findItem(QQuickItem *root, Predicate matches)
{
    if (!root)
        return nullptr;
    if (matches(root))
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, matches))
            return found;
    }
    return nullptr;
}

inline QQuickItem *byObjectName(QQuickItem *root, const QString &name)
{
    return findItem(root, [&](QQuickItem *item) { return item->objectName() == name; });
}

inline QQuickItem *buttonByText(QQuickItem *root, const QString &text)
{
    return findItem(root, [&](QQuickItem *item) {
        return item->inherits("QQuickAbstractButton") && item->property("text").toString() == text;
    });
}

// Layouts place their items when the window polishes, just before a frame:
// wait for one after a change, before clicking by position.
inline bool waitForFrame(QQuickWindow *window)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    return swapped.wait(10000);
}

// A real mouse click at the middle of the item, delivered through the window.
inline void click(QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

} // namespace QuickTree
