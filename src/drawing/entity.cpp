#include "drawing/entity.h"

namespace tambril::drawing {

QByteArray dxfNameOf(const Entity &e)
{
    if (!e.dxfName.isEmpty())
        return e.dxfName;
    switch (e.type) {
    case EntityType::Line: return QByteArrayLiteral("LINE");
    case EntityType::Point: return QByteArrayLiteral("POINT");
    case EntityType::Circle: return QByteArrayLiteral("CIRCLE");
    case EntityType::Arc: return QByteArrayLiteral("ARC");
    case EntityType::Ellipse: return QByteArrayLiteral("ELLIPSE");
    case EntityType::Text: return QByteArrayLiteral("TEXT");
    case EntityType::AttributeDefinition: return QByteArrayLiteral("ATTDEF");
    case EntityType::Attribute: return QByteArrayLiteral("ATTRIB");
    case EntityType::MText: return QByteArrayLiteral("MTEXT");
    case EntityType::Polyline: return QByteArrayLiteral("POLYLINE");
    case EntityType::LwPolyline: return QByteArrayLiteral("LWPOLYLINE");
    case EntityType::Solid: return QByteArrayLiteral("SOLID");
    case EntityType::Trace: return QByteArrayLiteral("TRACE");
    case EntityType::Face3d: return QByteArrayLiteral("3DFACE");
    case EntityType::Insert: return QByteArrayLiteral("INSERT");
    case EntityType::Hatch: return QByteArrayLiteral("HATCH");
    case EntityType::Dimension: return QByteArrayLiteral("DIMENSION");
    case EntityType::Leader: return QByteArrayLiteral("LEADER");
    case EntityType::Spline: return QByteArrayLiteral("SPLINE");
    case EntityType::Kept: break;
    }
    return QByteArrayLiteral("UNKNOWN");
}

QString canvasTypeName(const Entity &e)
{
    switch (e.type) {
    case EntityType::Line: return QStringLiteral("VDLINE");
    case EntityType::Point: return QStringLiteral("VDPOINT");
    case EntityType::Circle: return QStringLiteral("VDCIRCLE");
    case EntityType::Arc: return QStringLiteral("VDARC");
    case EntityType::Ellipse: return QStringLiteral("VDELLIPSE");
    case EntityType::Text:
    case EntityType::AttributeDefinition:
    case EntityType::Attribute: return QStringLiteral("VDTEXT");
    case EntityType::MText: return QStringLiteral("VDMTEXT");
    case EntityType::Polyline:
    case EntityType::LwPolyline: return QStringLiteral("VDPOLYLINE");
    case EntityType::Solid:
    case EntityType::Trace:
    case EntityType::Hatch: return QStringLiteral("VDPOLYHATCH");
    case EntityType::Face3d: return QStringLiteral("VDFACE");
    case EntityType::Insert: return QStringLiteral("VDBLOCK");
    case EntityType::Dimension: return QStringLiteral("VDDIMENSION");
    case EntityType::Leader: return QStringLiteral("VDLEADER");
    case EntityType::Spline: return QStringLiteral("VDSPLINE");
    case EntityType::Kept: break;
    }
    return QStringLiteral("VD") + QString::fromLatin1(e.dxfName);
}

} // namespace tambril::drawing
