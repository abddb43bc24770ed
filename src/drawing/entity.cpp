/*
 * Holds the per-kind table that kindOf indexes by EntityType's value, and converts between kinds
 * and record names. entityTypeOf reads the same rows in reverse through a map built once.
 * dxfNameOf and canvasTypeName prefer the row's names and fall back to the name a kept figure
 * carries.
 */
#include "drawing/entity.h"

#include <unordered_map>

namespace tambril::drawing {

namespace {

// One instantiation per geometry type gives each row a plain function pointer that fits the
// Geometry (*)() field.
template<class G> Geometry empty()
{
    return G{};
}

using enum EntityType;

// In the order of EntityType.
const EntityKind kKinds[] = {
    {Line, "LINE", "VDLINE", empty<LineGeom>, true, false},
    {Point, "POINT", "VDPOINT", empty<PointGeom>, true, false},
    {Circle, "CIRCLE", "VDCIRCLE", empty<CircleGeom>, true, true},
    {Arc, "ARC", "VDARC", empty<ArcGeom>, true, true},
    {Ellipse, "ELLIPSE", "VDELLIPSE", empty<EllipseGeom>, true, true},
    {Text, "TEXT", "VDTEXT", empty<TextGeom>, true, true},
    {AttributeDefinition, "ATTDEF", "VDTEXT", empty<TextGeom>, true, true},
    {Attribute, "ATTRIB", "VDTEXT", empty<TextGeom>, true, true},
    {MText, "MTEXT", "VDMTEXT", empty<MTextGeom>, true, false},
    {Polyline, "POLYLINE", "VDPOLYLINE", empty<PolylineGeom>, true, true},
    {LwPolyline, "LWPOLYLINE", "VDPOLYLINE", empty<PolylineGeom>, true, true},
    {Solid, "SOLID", "VDPOLYHATCH", empty<SolidGeom>, true, true},
    {Trace, "TRACE", "VDPOLYHATCH", empty<SolidGeom>, true, true},
    {Face3d, "3DFACE", "VDFACE", empty<SolidGeom>, true, false},
    {Insert, "INSERT", "VDBLOCK", empty<InsertGeom>, true, true},
    {Hatch, "HATCH", "VDPOLYHATCH", empty<HatchGeom>, false, true},
    {Dimension, "DIMENSION", "VDDIMENSION", empty<DimensionGeom>, false, false},
    {Leader, "LEADER", "VDLEADER", empty<LeaderGeom>, true, false},
    {Spline, "SPLINE", "VDSPLINE", empty<SplineGeom>, true, false},
    {Kept, nullptr, nullptr, empty<KeptGeom>, false, false},
};
// This checks only the count; the order must still follow EntityType, because kindOf indexes by
// the enumerator's value.
static_assert(std::size(kKinds) == size_t(Kept) + 1, "one row per kind");

} // namespace

const EntityKind &kindOf(EntityType type)
{
    // There is no range check, so type must be one of EntityType's enumerators.
    return kKinds[size_t(type)];
}

EntityType entityTypeOf(std::string_view dxfName)
{
    // Built on the first call only; its keys view the rows' literal names, which live for the
    // whole program.
    static const std::unordered_map<std::string_view, EntityType> types = [] {
        std::unordered_map<std::string_view, EntityType> m;
        for (const EntityKind &k : kKinds)
            if (k.dxfName)
                m.emplace(k.dxfName, k.type);
        return m;
    }();
    const auto found = types.find(dxfName);
    // Matching is case-sensitive, so "line", or any name not in the table such as "VIEWPORT", maps
    // to Kept.
    return found == types.end() ? Kept : found->second;
}

QByteArray dxfNameOf(const Entity &e)
{
    // A name read from the file wins over the kind's, so a record keeps the exact name it was read
    // with.
    if (!e.dxfName.isEmpty())
        return e.dxfName;
    const char *name = kindOf(e.type).dxfName;
    // Only a kept figure with no stored name reaches "UNKNOWN".
    return name ? QByteArray(name) : QByteArrayLiteral("UNKNOWN");
}

QString canvasTypeName(const Entity &e)
{
    const char *name = kindOf(e.type).canvasName;
    // A kept figure read as "VIEWPORT" gets "VDVIEWPORT"; TEXT, ATTDEF and ATTRIB all share
    // "VDTEXT".
    return name ? QString::fromLatin1(name) : QStringLiteral("VD") + QString::fromLatin1(e.dxfName);
}

} // namespace tambril::drawing
