// The explorer tree on a folder tree of its own, with HOME pointing into it.
#include "platform/widgets/explorer_treeview.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include "tests/support/qt_print.h"
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// home/
//   Pictures/  a.jpg  b.PNG  notes.txt  sub/ (c.jpg)  x.jpg/ (a folder)  .hidden/ (d.jpg)
class ExplorerTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // HOME is saved here so TearDown can restore it, and replaced before any test calls
        // SetActive, because the Home node is expected to carry this temporary folder's path.
        savedHome = qgetenv("HOME");
        // A failed ASSERT inside SetUp ends the test before its body runs, so no test works on a
        // half-built tree.
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toLocal8Bit());
        pictures = home.filePath("Pictures");
        // mkpath also creates the Pictures folder. "x.jpg" is a folder with a picture suffix, so
        // it checks that folders are admitted by kind and not by name. ".hidden" checks that
        // hidden entries stay out of listings.
        for (const char *folder : {"Pictures/sub", "Pictures/x.jpg", "Pictures/.hidden"})
            ASSERT_TRUE(QDir(home.path()).mkpath(folder));
        // "notes.txt" is there for the filter to refuse, and "b.PNG" checks that suffixes are
        // compared without regard to case.
        for (const char *file : {"Pictures/a.jpg", "Pictures/b.PNG", "Pictures/notes.txt",
                                 "Pictures/sub/c.jpg", "Pictures/.hidden/d.jpg"})
            Touch(home.filePath(file));
        // Folders, and files whose extension names a picture format.
        tree.SetOnEnumFolder([this](const TNamespace &item, bool &allow) {
            // Every request is counted by its address, so tests can check that each item is asked
            // exactly once and that hidden ones are never asked.
            ++asked[item.NameParseAddress()];
            const QString suffix = QFileInfo(item.NameParseAddress()).suffix().toLower();
            // Lower-casing the suffix lets b.PNG through. Any folder passes, whatever its suffix,
            // while notes.txt is refused.
            allow = item.Folder() || suffix == "jpg" || suffix == "png";
        });
        // The tree gets a real size and is exposed on screen before any test runs, so visualRect
        // and the synthetic mouse clicks hit the expected rows.
        tree.resize(600, 400);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }

    // The temporary folder itself is removed when `home` is destroyed.
    void TearDown() override { qputenv("HOME", savedHome); }

    // Opening for writing creates an empty file, which is closed again when `file` leaves scope.
    static void Touch(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Gives "(none)" when ValidateNamespace refuses the first selected index. The virtual top
    // yields an empty address instead, so an empty string and "(none)" mean different things.
    QString SelectedPath() const
    {
        TNamespace item;
        return tree.ValidateNamespace(tree.GetFirstSelected(), item) ? item.NameParseAddress() : "(none)";
    }

    // Reads the display text of column 0 for each row. rowCount counts only rows already listed,
    // so a folder that was never opened gives an empty list.
    QStringList ChildNames(const QModelIndex &node) const
    {
        QStringList names;
        for (int row = 0; row < tree.Model()->rowCount(node); ++row)
            names << tree.Model()->index(row, 0, node).data().toString();
        return names;
    }

    // After SetActive(true), the first row under the invisible root is the "Computer" node.
    QModelIndex Top() const { return tree.Model()->index(0, 0); }

    QByteArray savedHome;
    QTemporaryDir home;
    QString pictures;
    QMap<QString, int> asked;
    // `tree` is declared last, so it is destroyed first, before `home` deletes the folders it
    // shows.
    TVirtualExplorerTreeview tree;
};

} // namespace

TEST_F(ExplorerTree, ActiveFillsTheVirtualTopWithHomeAndTheFileSystem)
{
    // The model stays empty until the tree is activated.
    EXPECT_EQ(tree.Model()->rowCount(), 0);
    tree.SetActive(true);
    ASSERT_TRUE(tree.Active());
    EXPECT_EQ(ChildNames(QModelIndex()), QStringList({"Computer"}));
    EXPECT_EQ(ChildNames(Top()), QStringList({"Home", "File System"}));

    TNamespace item;
    ASSERT_TRUE(tree.ValidateNamespace(Top(), item));
    EXPECT_TRUE(item.Folder());
    EXPECT_FALSE(item.Directory());
    // The virtual top has an empty address. SelectedPath and the chain test further down rely on
    // this.
    EXPECT_EQ(item.NameParseAddress(), "");
    ASSERT_TRUE(tree.ValidateNamespace(tree.Model()->index(0, 0, Top()), item));
    // The Home node is compared in cleanPath form, with separators normalised and no trailing
    // slash.
    EXPECT_EQ(item.NameParseAddress(), QDir::cleanPath(home.path()));
    ASSERT_TRUE(tree.ValidateNamespace(tree.Model()->index(1, 0, Top()), item));
    EXPECT_EQ(item.NameParseAddress(), "/");
    EXPECT_FALSE(tree.ValidateNamespace(QModelIndex(), item));

    // Deactivating empties the model, and after that BrowseTo fails even for a folder that exists.
    tree.SetActive(false);
    EXPECT_EQ(tree.Model()->rowCount(), 0);
    EXPECT_FALSE(tree.BrowseTo(pictures, true, true, true, true));
}

TEST_F(ExplorerTree, BrowseToSelectsExpandsAndFiresOnChangeBeforeReturning)
{
    tree.SetActive(true);
    // The spy is created after activation, so only changes caused by BrowseTo are counted.
    QSignalSpy changes(&tree, &TVirtualExplorerTreeview::OnChange);
    ASSERT_TRUE(tree.BrowseTo(pictures, true, true, true, true));
    // The count is read at once, with no event loop in between, so OnChange must have fired during
    // the BrowseTo call itself.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(SelectedPath(), pictures);
    EXPECT_TRUE(tree.isExpanded(tree.GetFirstSelected()));
    EXPECT_EQ(tree.GetSelectedFiles(), QStringList({pictures}));

    // The same node again is no change; a trailing slash is tolerated.
    ASSERT_TRUE(tree.BrowseTo(pictures + "/", true, true, true, true));
    // The trailing-slash path resolves to the node already selected, so the count stays at 1.
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ExplorerTree, OnlyAdmittedItemsGetNodesFoldersFirst)
{
    tree.SetActive(true);
    ASSERT_TRUE(tree.BrowseTo(pictures, true, true, true, true));
    // Folders come before files. notes.txt is refused by the filter and .hidden is not listed,
    // leaving four rows.
    EXPECT_EQ(ChildNames(tree.GetFirstSelected()), QStringList({"sub", "x.jpg", "a.jpg", "b.PNG"}));

    // Asked once per listed item; hidden entries are not listed.
    for (const char *name : {"a.jpg", "b.PNG", "notes.txt", "sub", "x.jpg"})
        EXPECT_EQ(asked.value(pictures + "/" + name), 1) << name;
    // Hidden entries are skipped before the filter is consulted, so their count stays at zero.
    EXPECT_EQ(asked.value(pictures + "/.hidden"), 0);
    // Browsing to a folder that is already listed reuses its rows, so the filter is not asked
    // again.
    ASSERT_TRUE(tree.BrowseTo(pictures, true, true, true, true));
    EXPECT_EQ(asked.value(pictures + "/a.jpg"), 1);
}

TEST_F(ExplorerTree, ExpandingAFolderListsItOnce)
{
    tree.SetActive(true);
    // With the last two flags false, nothing ends up selected, as checked at the end of the test.
    ASSERT_TRUE(tree.BrowseTo(pictures, true, true, false, false));
    // Row 0 is "sub" because folders sort ahead of files.
    const QModelIndex sub = tree.Model()->index(0, 0, tree.Model()->FindPath(pictures));
    ASSERT_EQ(sub.data().toString(), "sub");
    EXPECT_EQ(tree.Model()->rowCount(sub), 0); // not listed before it is opened
    // hasChildren reports that rows are possible before any listing is done, which is why the
    // expand arrow appears on an unlisted folder.
    EXPECT_TRUE(tree.Model()->hasChildren(sub));
    tree.expand(sub);
    EXPECT_EQ(ChildNames(sub), QStringList({"c.jpg"}));
    // The collapse and re-expand must not list the folder a second time, so c.jpg's count stays at
    // 1.
    tree.collapse(sub);
    tree.expand(sub);
    EXPECT_EQ(asked.value(pictures + "/sub/c.jpg"), 1);
    EXPECT_TRUE(tree.GetSelectedFiles().isEmpty()); // browsing without select selects nothing
}

TEST_F(ExplorerTree, UnreachablePathsChangeNothing)
{
    tree.SetActive(true);
    ASSERT_TRUE(tree.BrowseTo(pictures + "/sub", true, true, true, true));
    // The spy is created after the successful browse, so only the failing attempts below are
    // observed.
    QSignalSpy changes(&tree, &TVirtualExplorerTreeview::OnChange);
    const struct {
        const char *name;
        QString path;
    } rows[] = {
        {"missing folder", pictures + "/gone"},
        {"file refused by the filter", pictures + "/notes.txt"},
        {"relative path", "Pictures/sub"},
        {"empty path", ""},
    };
    // Each failure must leave the selection on "sub" and fire no OnChange.
    for (const auto &row : rows) {
        EXPECT_FALSE(tree.BrowseTo(row.path, true, true, true, true)) << row.name;
        EXPECT_EQ(SelectedPath(), pictures + "/sub") << row.name;
    }
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(ExplorerTree, ASelectedFileIsAFileSystemItemWhoseParentIsItsFolder)
{
    tree.SetActive(true);
    ASSERT_TRUE(tree.BrowseTo(pictures + "/a.jpg", true, true, true, true));
    EXPECT_EQ(tree.GetSelectedFiles(), QStringList({pictures + "/a.jpg"}));
    TNamespace item;
    ASSERT_TRUE(tree.ValidateNamespace(tree.GetFirstSelected(), item));
    // A plain file is neither a Folder nor a Directory. The virtual top is a Folder but not a
    // Directory, and a file-system folder is a Directory.
    EXPECT_FALSE(item.Folder());
    EXPECT_FALSE(item.Directory());
    ASSERT_TRUE(tree.ValidateNamespace(tree.GetFirstSelected().parent(), item));
    EXPECT_TRUE(item.Directory());
    EXPECT_EQ(item.NameParseAddress(), pictures);
}

TEST_F(ExplorerTree, BrowseToReachesHiddenAndNewFolders)
{
    tree.SetActive(true);
    ASSERT_TRUE(tree.BrowseTo(pictures, true, true, true, true));
    // The folder is created after Pictures was listed, yet BrowseTo still finds it.
    ASSERT_TRUE(QDir(pictures).mkdir("made later"));
    EXPECT_TRUE(tree.BrowseTo(pictures + "/made later", true, true, true, true));
    EXPECT_EQ(SelectedPath(), pictures + "/made later");
    // The .hidden folder is reached by path even though listings leave it out.
    EXPECT_TRUE(tree.BrowseTo(pictures + "/.hidden/d.jpg", true, true, true, true));
    EXPECT_EQ(SelectedPath(), pictures + "/.hidden/d.jpg");
    // After these browses, both reached folders appear among Pictures' rows, still with folders
    // ahead of files.
    EXPECT_EQ(ChildNames(tree.GetFirstSelected().parent().parent()),
              QStringList({".hidden", "made later", "sub", "x.jpg", "a.jpg", "b.PNG"}));
}

TEST_F(ExplorerTree, FoldersOutsideHomeAreReachedThroughTheFileSystemNode)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QDir(outside.path()).mkdir("album"));
    tree.SetActive(true);
    const QString album = QDir::cleanPath(outside.filePath("album"));
    // A folder outside HOME is reached through "File System" and not through "Home".
    ASSERT_TRUE(tree.BrowseTo(album, true, true, true, true));
    QStringList chain;
    for (QModelIndex node = tree.GetFirstSelected(); node.isValid(); node = node.parent()) {
        TNamespace item;
        ASSERT_TRUE(tree.ValidateNamespace(node, item));
        chain.prepend(item.NameParseAddress());
    }
    QStringList expected = {"", "/"};
    QString path;
    for (const QString &part : album.split('/', Qt::SkipEmptyParts))
        expected << (path += "/" + part);
    EXPECT_EQ(chain, expected);
}

TEST_F(ExplorerTree, AUserClickSelectsThenReportsTheClick)
{
    tree.SetActive(true);
    ASSERT_TRUE(tree.BrowseTo(pictures, true, true, true, true));
    QStringList events;
    // Both signals write into one list, so the order in which they fire can be checked.
    QObject::connect(&tree, &TVirtualExplorerTreeview::OnChange, [&] { events << "change"; });
    QObject::connect(&tree, &TVirtualExplorerTreeview::OnClick, [&] { events << "click"; });

    const QModelIndex top = Top();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(top).center());
    // The selection changes first and the click is reported second.
    EXPECT_EQ(events, QStringList({"change", "click"}));
    EXPECT_TRUE(tree.GetSelectedFiles().isEmpty()); // the virtual top is no file-system object
    EXPECT_EQ(SelectedPath(), "");

    events.clear();
    // Clicking the node that is already selected reports only the click.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(top).center());
    EXPECT_EQ(events, QStringList({"click"}));
}

// Needs no SetActive, since the columns exist before activation.
TEST_F(ExplorerTree, ShowsTheFiveMainColumns)
{
    QStringList shown, hidden;
    for (int column = 0; column < tree.Model()->columnCount(); ++column) {
        const QString title = tree.Model()->headerData(column, Qt::Horizontal).toString();
        // Hidden columns are collected separately, and only visible ones are checked for width.
        if (tree.header()->isSectionHidden(column)) {
            hidden << title;
            continue;
        }
        shown << title;
        // Every visible column is expected to be 200 pixels wide.
        EXPECT_EQ(tree.header()->sectionSize(column), 200) << title.toStdString();
    }
    EXPECT_EQ(shown, QStringList({"Name", "Size", "Type", "Modified", "Attributes"}));
    EXPECT_EQ(hidden, QStringList({"Accessed", "Created", "DOS Name", "Path"}));
}

TEST_F(ExplorerTree, ListedFoldersFollowTheDiskButKeepTheSelection)
{
    tree.SetActive(true);
    ASSERT_TRUE(tree.BrowseTo(pictures + "/x.jpg", true, true, true, true));
    // The persistent index keeps pointing at Pictures while rows are inserted and removed beneath
    // it.
    const QPersistentModelIndex folder = tree.Model()->FindPath(pictures);
    QSignalSpy changes(&tree, &TVirtualExplorerTreeview::OnChange);

    Touch(pictures + "/notes2.txt");
    Touch(pictures + "/e.jpg");
    ASSERT_TRUE(QDir(pictures + "/sub").removeRecursively());
    ASSERT_TRUE(QDir(pictures).rmdir("x.jpg"));
    ASSERT_TRUE(QDir(pictures).mkdir("new"));
    // notes2.txt is refused by the filter and sub is gone. x.jpg stays listed because it is the
    // selection, and "new" appears among the folders.
    const QStringList expected = {"new", "x.jpg", "a.jpg", "e.jpg", "b.PNG"};
    // The listing is not expected to update at once, so it is polled for up to 5000 ms. On a
    // timeout the last names are printed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ChildNames(folder) == expected; }, 5000))
        << ChildNames(folder).join(", ").toStdString();
    EXPECT_EQ(SelectedPath(), pictures + "/x.jpg"); // vanished, but selected
    // The selection was never moved, so no OnChange fires.
    EXPECT_EQ(changes.count(), 0);
}

namespace {

struct FolderOrderRow {
    const char *name;
    const char *locale;
    QStringList listed; // made before the folder is listed
    QString madeLater;  // made after, and reached through FindPath
    QStringList expected;
};

// gtest prints the parameter through this overload, so a failing row is shown by its name rather
// than as raw bytes.
void PrintTo(const FolderOrderRow &row, std::ostream *out) { *out << row.name; }

// Folder names are listed as a file manager lists them in the user's locale.
class FolderOrder : public ::testing::TestWithParam<FolderOrderRow> {
protected:
    // `before` holds the default locale as it was when the fixture was built. Restoring it stops
    // one row's locale from leaking into the next test.
    void TearDown() override { QLocale::setDefault(before); }

    QLocale before;
    QTemporaryDir folder;
};

TEST_P(FolderOrder, FollowsTheLocale)
{
    const FolderOrderRow &row = GetParam();
    ASSERT_TRUE(folder.isValid());
    // The locale is set before the model is created and before any folder is listed.
    QLocale::setDefault(QLocale(row.locale));
    for (const QString &name : row.listed)
        ASSERT_TRUE(QDir(folder.path()).mkdir(name)) << name.toStdString();
    // The model is used on its own, with no view and no filter, so every folder created is
    // expected back.
    ExplorerModel model;
    model.SetPopulated(true);
    const QPersistentModelIndex node = model.FindPath(folder.path());
    ASSERT_TRUE(node.isValid());
    // Lists the folder's existing children now, so the folder made later is inserted into a
    // listing that already exists.
    model.EnsureListed(node);
    if (!row.madeLater.isEmpty()) {
        // The later folder enters through FindPath. It must land at its sorted place, not be
        // appended at the end.
        ASSERT_TRUE(QDir(folder.path()).mkdir(row.madeLater));
        ASSERT_TRUE(model.FindPath(folder.filePath(row.madeLater)).isValid());
    }
    QStringList names;
    for (int i = 0; i < model.rowCount(node); ++i)
        names << model.index(i, 0, node).data().toString();
    EXPECT_EQ(names, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, FolderOrder,
                         ::testing::Values(FolderOrderRow{"AccentsBesideTheirBaseLetters_en_US",
                                                          "en_US",
                                                          {"Other", "Été 2026", "Eagle"},
                                                          "",
                                                          {"Eagle", "Été 2026", "Other"}},
                                           FolderOrderRow{"CaseFoldedAndUmlautsAsTheirVowel_de_DE",
                                                          "de_DE",
                                                          {"Zürich", "zebra", "Ähre", "apfel"},
                                                          "Berg",
                                                          {"Ähre", "apfel", "Berg", "zebra", "Zürich"}},
                                           FolderOrderRow{"UmlautAfterZ_sv_SE",
                                                          "sv_SE",
                                                          {"Öland", "Zeta", "Oslo"},
                                                          "",
                                                          {"Oslo", "Zeta", "Öland"}},
                                           FolderOrderRow{"DigitsByTheirValue_en_US",
                                                          "en_US",
                                                          {"Trip 10", "Trip 1"},
                                                          "Trip 2",
                                                          {"Trip 1", "Trip 2", "Trip 10"}}),
                         [](const ::testing::TestParamInfo<FolderOrderRow> &info) {
                             // The row name becomes the test's name suffix, so it uses only
                             // letters, digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace
