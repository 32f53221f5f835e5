/*
 * Loads the gun table by fixed column position and finds a gun by its UID. ReadRows has to succeed
 * before FromFields runs, because FromFields indexes twelve fields without a check; rows out of
 * range are dropped in between.
 */
#include "game/tables/VanguardParamsGunsCollection.h"

#include "game/tables/ContentLimits.h"
#include "game/tables/TableText.h"

namespace game {

VanguardParamsGunsData VanguardParamsGunsData::FromFields(const std::vector<std::string>& f) {
  VanguardParamsGunsData gun;
  gun.UID = f[0];
  gun.Type = f[1];
  gun.BulletID = f[2];
  gun.Description = f[3];
  gun.Damage = TableText::FloatOr0(f[4]);
  gun.RangeAttack = TableText::FloatOr0(f[5]);
  // Whole-number columns go through IntOr0 and the other numbers through FloatOr0; text that
  // neither can parse is stored as 0.
  gun.Bullet = TableText::IntOr0(f[6]);
  gun.BulletSpeed = TableText::FloatOr0(f[7]);
  gun.RateOfFire = TableText::FloatOr0(f[8]);
  gun.Angle = TableText::FloatOr0(f[9]);
  gun.AoE = TableText::FloatOr0(f[10]);
  gun.NumberApply = TableText::IntOr0(f[11]);
  return gun;
}

std::optional<std::vector<VanguardParamsGunsData>> VanguardParamsGunsCollection::LoadDataFromText(
    const std::string& text, engine::Logger& log) const {
  std::optional<std::vector<TableText::TableRow>> rows =
      TableText::ReadRows(text, VanguardParamsGunsData::kColumnCount, log);
  if (!rows) return std::nullopt;
  TableText::DropRowsOutOfRange(*rows, ContentLimits::FieldRanges(VanguardParamsGunsData::kTable),
                                VanguardParamsGunsData::kTable, log);
  std::vector<VanguardParamsGunsData> guns;
  for (const TableText::TableRow& row : *rows) guns.push_back(VanguardParamsGunsData::FromFields(row.fields));
  return guns;
}

const VanguardParamsGunsData* VanguardParamsGunsCollection::GetGunByID(std::string_view uid) const {
  for (const VanguardParamsGunsData& gun : records) {
    // The pointer aims into records, so it must not be kept once that vector is changed or
    // replaced.
    if (gun.UID == uid) return &gun;
  }
  return nullptr;
}

}  // namespace game
