/*
 * Default hooks: a section reports no problems, writes nothing, and ignores being saved.
 */
#include "ui/settings/settings_section.h"

namespace kestrova {

QList<SettingsProblem> SettingsSection::problems(const ShopSettings&) const
{
    return {};
}

void SettingsSection::save_settings(ShopSettings&) const
{
}

void SettingsSection::saved()
{
}

} // namespace kestrova
