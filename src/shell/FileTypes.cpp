/*
 * Fills the five shared file-type records and registers each with the platform layer; registration
 * follows the assignments, so each type is registered with its values.
 */
#include "shell/FileTypes.h"

namespace FileTypes {

void _Initialize()
{
    pTextPlain = {QStringLiteral("text/plain"), QStringLiteral(".text;.txt;.ascii;.asc"),
                  QStringLiteral("TEXT"), QStringLiteral("ttxt")};
    pTextRichtext = {QStringLiteral("text/richtext"), QStringLiteral(".rtx"),
                     QStringLiteral("TEXT"), QStringLiteral("ttxt")};
    pTyplixFile = {QStringLiteral("TyplixFile"), QString(), QStringLiteral("typr"), QStringLiteral("tyff")};
    pHelpText = {QStringLiteral("helpText"), QString(), QStringLiteral("TEXT"), QStringLiteral("hbwr")};
    pAlltypes = {QStringLiteral("alltypes"), QString(), QStringLiteral("????"), QStringLiteral("????")};
    // The loop goes over copies made after all five assignments, so every type is registered with
    // its final values, in this order.
    for (const platform::FileType &type : {pTextPlain, pTextRichtext, pTyplixFile, pHelpText, pAlltypes})
        platform::registerFileType(type);
}

} // namespace FileTypes
