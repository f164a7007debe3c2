// Rebuilds a 20,000-item check list the way the picture review page does and paints it once.
#include "components/VrkCheckListBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <cstdio>

int main(int argc, char **argv)
{
    // Only an unset platform is replaced by the off-screen one, so a platform chosen by the caller
    // stays in force.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kItems = 20000;

    TVrkCheckListBox list;
    list.SetStyle(TVrkCustomListBox::TListBoxStyle::lbOwnerDrawFixed);
    list.resize(300, 400);
    int drawn = 0;
    // The callback counts every item it is asked to paint, so the printed count shows how many of
    // the 20,000 items one paint actually touches.
    list.OnDrawItem = [&](int index, QPainter &canvas, const QRect &rect, QStyle::State) {
        ++drawn;
        canvas.fillRect(rect, canvas.brush());
        canvas.drawText(rect.left() + 2, rect.top() + 12, QString("picture_%1.jpg").arg(index));
    };
    list.show();
    QApplication::processEvents();

    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        list.BeginUpdate();
        list.Clear();
        for (int i = 0; i < kItems; ++i) {
            list.Add(QString());
            // Every seventh item stays unchecked (indices 0, 7, 14 and so on), which is 2,858 of
            // the 20,000.
            list.SetChecked(i, i % 7 != 0);
        }
        list.EndUpdate();
        const double rebuild = timer.nsecsElapsed() / 1e6;
        timer.restart();
        QApplication::processEvents(); // the delayed layout
        const double layout = timer.nsecsElapsed() / 1e6;
        // The count is reset here so that it covers only the grab below, not painting done during
        // the rebuild or the layout.
        drawn = 0;
        timer.restart();
        // Grabbing the viewport paints it into a pixmap, which forces one full paint of the
        // visible rows even off screen.
        list.viewport()->grab();
        const double paint = timer.nsecsElapsed() / 1e6;
        std::printf("round %d: rebuild %d items %.2f ms, layout %.2f ms, paint %.2f ms (%d items drawn)\n",
                    round, kItems, rebuild, layout, paint, drawn);
    }

    // The same rebuild without BeginUpdate and EndUpdate, with the layout included in the timed
    // span, for comparison with the bracketed rounds.
    QElapsedTimer timer;
    timer.start();
    list.Clear();
    for (int i = 0; i < kItems; ++i)
        list.Add(QString());
    QApplication::processEvents();
    std::printf("without update bracket: %.2f ms\n", timer.nsecsElapsed() / 1e6);

    timer.restart();
    for (int i = 0; i < kItems; ++i)
        list.SetChecked(i, i % 2 == 0);
    QApplication::processEvents();
    std::printf("%d ticks set outside a bracket: %.2f ms\n", kItems, timer.nsecsElapsed() / 1e6);

    timer.restart();
    list.SetItemIndex(0);
    // Each item at a step of 97 goes to its mirror position, for example 0 to 19999 and 97 to
    // 19902.
    for (int i = 0; i < kItems - 1; i += 97)
        list.Move(i, kItems - 1 - i);
    std::printf("%d moves: %.2f ms\n", kItems / 97, timer.nsecsElapsed() / 1e6);
    return 0;
}
