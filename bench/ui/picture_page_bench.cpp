// Entering the picture page on a folder of 20,000 picture files: the folder scan and the list
// rebuild, through the real window. Runs off screen in a private home.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

#include "bench/ui/private_home.h"
#include "ui/mainForm.h"
#include "ui/mainFormImpl.h"

int main(int argc, char **argv)
{
    const PrivateHome home;
    QApplication application(argc, argv);

    constexpr int kPictures = 20000;
    const QString folder = home.Path() + "/many";
    QDir().mkpath(folder);
    for (int i = 0; i < kPictures; ++i) {
        QFile file(QStringLiteral("%1/picture_%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
    }

    TfrmMain window({folder});
    QElapsedTimer clock;
    clock.start();
    window.show();
    QCoreApplication::processEvents();
    const qint64 showMs = clock.elapsed();

    clock.restart();
    window.pg1NextBtnClick();
    const qint64 enterMs = clock.elapsed();
    clock.restart();
    window.pictureList->repaint();
    const qint64 paintMs = clock.elapsed();

    // A second entry after a change of folder rescans into the 20,000 pictures already there.
    window.pg3PrevBtnClick();
    window.Impl().folderChanged = true;
    clock.restart();
    window.pg1NextBtnClick();
    const qint64 rescanMs = clock.elapsed();

    std::printf("pictures listed: %d\n", window.pictureList->Count());
    std::printf("page 1 shown (tree browses into the folder): %lld ms\n", static_cast<long long>(showMs));
    std::printf("page 2 entered (scan and list rebuild): %lld ms\n", static_cast<long long>(enterMs));
    std::printf("page 2 re-entered (rescan into the project): %lld ms\n", static_cast<long long>(rescanMs));
    std::printf("list painted: %lld ms\n", static_cast<long long>(paintMs));
    return window.pictureList->Count() == kPictures ? 0 : 1;
}
