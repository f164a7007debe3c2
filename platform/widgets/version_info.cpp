/*
 * Both texts come from macros that the build defines.
 */
#include "platform/widgets/version_info.h"

QString VersionInfo::ProductName() { return QStringLiteral(GALVIZER_PRODUCT_NAME); }

QString VersionInfo::ProductVersion() { return QStringLiteral(GALVIZER_PRODUCT_VERSION); }
