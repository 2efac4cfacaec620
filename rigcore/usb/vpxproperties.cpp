/*
 * Keeps one fixed table that ties each property name to its request resource, the keys of the list
 * read back and the typed keys of the list written. all() builds the table on first use and find()
 * searches it by name, so a caller needs no knowledge of a row's position. Within a row the order
 * of the keys is data too: an entry belongs to the key at the same place in its list.
 */
#include "usb/vpxproperties.h"

#include "usb/vpxrequest.h"

namespace ZRRigcore {

// The names find() compares against. They are not the resource names: "vpx_fixed_color_properties"
// is served by the resource "fixed_color", and only the table joins the two.
const char* const VpxProperties::Status = "vpx_status";
const char* const VpxProperties::Playback = "vpx_playback";
const char* const VpxProperties::FixedColor = "vpx_fixed_color_properties";
const char* const VpxProperties::FixedWhite = "vpx_fixed_white_properties";
const char* const VpxProperties::RandomColor = "vpx_random_color_properties";
const char* const VpxProperties::ColorWash = "vpx_color_wash_properties";
const char* const VpxProperties::ChasingRainbow = "vpx_chasing_rainbow_properties";
const char* const VpxProperties::CustomRainbow = "vpx_custom_rainbow_properties";

// "active_effect" appears twice with different roles: as a key of the playback lists, and as a
// value that the output_stream entry can hold.
const char* const VpxProperties::ActiveEffectKey = "active_effect";
const char* const VpxProperties::OutputStreamKey = "output_stream";
const char* const VpxProperties::ActiveEffectStream = "active_effect";

// The table is a function-local static, built once on the first call and never changed, so row
// pointers handed out by find() stay valid while the program runs.
const QList<VpxProperties::Property>& VpxProperties::all()
{
    using V = Value;
    // Each row holds name, resource, read keys and written keys. The two lists are ordered
    // separately, so neither can be derived from the other: playback reads active_effect first but
    // writes output_stream first. Status has no written keys.
    static const QList<Property> rows{
        {Status, VpxRequest::Status, {"status"}, {}},
        {Playback,
         VpxRequest::Playback,
         {ActiveEffectKey, OutputStreamKey},
         {{OutputStreamKey, V::Text}, {ActiveEffectKey, V::Text}}},
        {FixedColor,
         VpxRequest::FixedColor,
         {"hue", "saturation", "intensity"},
         {{"hue", V::Integer}, {"saturation", V::Integer}, {"intensity", V::Integer}}},
        {FixedWhite,
         VpxRequest::FixedWhite,
         {"mode", "temperature", "intensity"},
         {{"mode", V::Text}, {"temperature", V::Integer}, {"intensity", V::Integer}}},
        {RandomColor,
         VpxRequest::RandomColor,
         {"duration", "fade", "saturation", "intensity"},
         {{"duration", V::Integer}, {"fade", V::Text}, {"saturation", V::Integer}, {"intensity", V::Integer}}},
        {ColorWash,
         VpxRequest::ColorWash,
         {"duration", "direction", "saturation", "intensity"},
         {{"duration", V::Integer}, {"direction", V::Text}, {"saturation", V::Integer}, {"intensity", V::Integer}}},
        {ChasingRainbow,
         VpxRequest::ChasingRainbow,
         {"duration", "direction", "saturation", "intensity", "width"},
         {{"duration", V::Integer},
          {"direction", V::Text},
          {"saturation", V::Integer},
          {"intensity", V::Integer},
          {"width", V::Integer}}},
        // Read back, the colours follow the count; written, they come last.
        {CustomRainbow,
         VpxRequest::CustomRainbow,
         {"color_count", "color_1", "color_2", "color_3", "color_4", "color_5", "color_6", "fade", "duration",
          "direction", "width"},
         {{"color_count", V::Number},
          {"fade", V::Text},
          {"duration", V::Integer},
          {"direction", V::Text},
          {"width", V::Integer},
          {"color_1", V::Number},
          {"color_2", V::Number},
          {"color_3", V::Number},
          {"color_4", V::Number},
          {"color_5", V::Number},
          {"color_6", V::Number}}},
    };
    return rows;
}

const VpxProperties::Property* VpxProperties::find(const QString& name)
{
    // The loop variable must stay a reference, because its address is returned; a copy would be
    // gone after the loop. The comparison is exact and case-sensitive.
    for (const Property& row : all()) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

} // namespace ZRRigcore
