// The user information component, with HOME and the XDG folders set by the test.
#include "components/VrkUserInformation.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QProcess>
#include <QTemporaryDir>
#include "tests/support/qt_print.h"
#include <gtest/gtest.h>

namespace {

// These are the environment variables the tests overwrite; SetUp saves each of them and TearDown
// puts it back.
const char *const isolated[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};

class UserInformation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // qgetenv gives a null array for an unset variable, and TearDown relies on that to tell
        // "unset" apart from "set but empty".
        for (const char *name : isolated)
            saved[name] = qgetenv(name);
        // HOME is pointed at this temporary folder, so it must exist before anything reads HOME.
        ASSERT_TRUE(base.isValid());
        // root is the home folder that every expected path is built from.
        root = QDir::cleanPath(base.path());
        qputenv("HOME", root.toLocal8Bit());
        // Both XDG variables are removed, so the defaults come from HOME alone unless a test sets
        // them.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
    }
    void TearDown() override
    {
        for (const char *name : isolated) {
            // A variable that was unset before the test is unset again, not set to an empty value.
            if (saved[name].isNull())
                qunsetenv(name);
            else
                qputenv(name, saved[name]);
        }
    }

    // The six values are kept in a fixed order, so lists taken at two moments or from two
    // instances can be compared as wholes.
    static QStringList Values(const TVrkUserInformation &info)
    {
        return {info.Username(), info.AppDataDir(),  info.CommonAppDataDir(),
                info.WinDir(),   info.MyDocuments(), info.MyPictures()};
    }

    QMap<QByteArray, QByteArray> saved;
    QTemporaryDir base;
    QString root;
};

// Runs `id -un` and returns an empty string if the command does not finish or exits non-zero.
QString LoginNameFromId()
{
    QProcess id;
    id.start("id", {"-un"});
    if (!id.waitForFinished() || id.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
}

} // namespace

TEST_F(UserInformation, DefaultsFollowTheHomeFolder)
{
    const TVrkUserInformation info;
    EXPECT_EQ(info.Username(), LoginNameFromId());
    EXPECT_EQ(info.AppDataDir(), root + "/.config");
    // The common folder falls back to /etc/xdg when XDG_CONFIG_DIRS is unset, whatever HOME is.
    EXPECT_EQ(info.CommonAppDataDir(), "/etc/xdg");
    // WinDir has no counterpart here and stays empty.
    EXPECT_EQ(info.WinDir(), "");
    EXPECT_EQ(info.MyDocuments(), root + "/Documents");
    EXPECT_EQ(info.MyPictures(), root + "/Pictures");
}

TEST_F(UserInformation, XdgFoldersAreTakenWithoutTrailingSlashes)
{
    const QString config = root + "/cfg";
    ASSERT_TRUE(QDir().mkpath(config));
    ASSERT_TRUE(QDir().mkpath(root + "/Dokumente"));
    ASSERT_TRUE(QDir().mkpath(root + "/Bilder"));
    QFile dirs(config + "/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // The documents entry ends in a slash and the pictures entry does not. Both use $HOME, which
    // must expand to root.
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    dirs.close();
    // The config home is given a trailing slash, and the first config dir has one too.
    qputenv("XDG_CONFIG_HOME", (config + "/").toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (root + "/etc/xdg/:/opt/xdg").toLocal8Bit());

    const TVrkUserInformation info;
    EXPECT_EQ(info.AppDataDir(), config);
    // Only the first entry of XDG_CONFIG_DIRS is used, with its slash removed.
    EXPECT_EQ(info.CommonAppDataDir(), root + "/etc/xdg");
    EXPECT_EQ(info.MyDocuments(), root + "/Dokumente");
    EXPECT_EQ(info.MyPictures(), root + "/Bilder");
    for (const QString &folder : Values(info))
        EXPECT_FALSE(folder.endsWith('/')) << folder.toStdString();
    // Appending a sub-path leaves a single separator between the parts.
    EXPECT_EQ(info.AppDataDir() + "/Galvizer/Galvizer.xml", config + "/Galvizer/Galvizer.xml");
}

TEST_F(UserInformation, ValuesAreFixedAtCreationAndCannotBeAssigned)
{
    TVrkUserInformation info;
    const QStringList before = Values(info);
    // HOME changes after creation, and the values must not follow it.
    qputenv("HOME", "/somewhere/else");
    const QMetaObject *meta = info.metaObject();
    int properties = 0;
    // The loop starts at propertyOffset, so only the properties the class declares itself are
    // visited, not QObject's.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        EXPECT_FALSE(property.isStored()) << property.name();
        property.write(&info, QString("assigned"));
        ++properties;
    }
    // All six values are exposed as properties.
    EXPECT_EQ(properties, 6);
    EXPECT_EQ(Values(info), before);
}

TEST_F(UserInformation, TwoInstancesHoldTheSameValues)
{
    const TVrkUserInformation first;
    const TVrkUserInformation second;
    EXPECT_EQ(Values(first), Values(second));
}

namespace {

// Relative entries of XDG_CONFIG_HOME and XDG_CONFIG_DIRS are invalid and ignored; without a
// valid entry the defaults stand.
struct ConfigCase {
    const char *name;
    const char *configHome; // relative to the test's home when it starts with "@"
    const char *configDirs;
    const char *appData; // expected, "@" for the test's home
    const char *commonAppData;
};

// PrintTo makes gtest show the case name instead of raw struct bytes in failure messages.
void PrintTo(const ConfigCase &c, std::ostream *out) { *out << c.name; }

class RelativeXdgEntries : public UserInformation, public ::testing::WithParamInterface<ConfigCase> {
protected:
    // Replaces every "@" with the test's home folder.
    QString InHome(const char *text) const { return QString(text).replace("@", root); }
};

TEST_P(RelativeXdgEntries, AreIgnored)
{
    const ConfigCase &c = GetParam();
    qputenv("XDG_CONFIG_HOME", InHome(c.configHome).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", InHome(c.configDirs).toLocal8Bit());
    const TVrkUserInformation info;
    EXPECT_EQ(info.AppDataDir(), InHome(c.appData));
    EXPECT_EQ(info.CommonAppDataDir(), InHome(c.commonAppData));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RelativeXdgEntries,
    ::testing::Values(ConfigCase{"relative_home", "cfg", "@/sys", "@/.config", "@/sys"},
                      ConfigCase{"dot_relative_home", "./cfg", "@/sys", "@/.config", "@/sys"},
                      ConfigCase{"relative_first_dir", "@/cfg", "etc/xdg:@/sys", "@/cfg", "@/sys"},
                      ConfigCase{"only_relative_dirs", "@/cfg", "etc/xdg:local", "@/cfg", "/etc/xdg"},
                      ConfigCase{"absolute_entries_stay", "@/cfg", "@/sys:/opt/xdg", "@/cfg", "@/sys"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
