#!/usr/bin/python3
"""Draws the toolbar pictures of the main window: one 24 x 24 SVG per button, named by the button's
component name, under resources/icons/, listed in resources/VantorIcons.qrc. Run from anywhere; it
rewrites the files in place. Standard library only.

Strokes are dark grey; what a tool makes is drawn in blue, what it marks in red, snap markers in amber.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
INK, BLUE, RED, AMBER, PAPER = "#303030", "#1f5fbf", "#c02020", "#d08000", "#ffffff"


def line(x1, y1, x2, y2, c=INK, w=1.6, dash=None):
    d = f' stroke-dasharray="{dash}"' if dash else ""
    return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{c}" stroke-width="{w}"{d}/>'


def path(d, c=INK, w=1.6, fill="none", dash=None):
    ds = f' stroke-dasharray="{dash}"' if dash else ""
    return f'<path d="{d}" stroke="{c}" stroke-width="{w}" fill="{fill}" stroke-linejoin="round"{ds}/>'


def rect(x, y, w, h, c=INK, fill="none", sw=1.6, dash=None):
    ds = f' stroke-dasharray="{dash}"' if dash else ""
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" stroke="{c}" stroke-width="{sw}" fill="{fill}"{ds}/>'


def circle(cx, cy, r, c=INK, fill="none", sw=1.6):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" stroke="{c}" stroke-width="{sw}" fill="{fill}"/>'


def dot(x, y, c=RED, r=1.8):
    return circle(x, y, r, c, c, 0.5)


def text(s, x=12, y=18, size=14, c=INK, weight="bold", style="normal", deco=""):
    extra = f' text-decoration="{deco}"' if deco else ""
    return (f'<text x="{x}" y="{y}" font-family="DejaVu Sans" font-size="{size}" font-weight="{weight}" '
            f'font-style="{style}" text-anchor="middle" fill="{c}"{extra}>{s}</text>')


def magnifier(inner=""):
    return circle(10, 10, 6) + line(14.5, 14.5, 21, 21, w=2.6) + inner


def page(extra=""):
    return path("M5 2 H14 L19 7 V22 H5 Z", fill=PAPER) + path("M14 2 V7 H19") + extra


def picture(extra=""):
    return rect(2, 5, 16, 13, fill=PAPER) + path("M4 16 L9 10 L12 13 L14 11 L17 16", BLUE) + extra


def snap_line(marker):
    return line(2, 20, 20, 4, INK, 1.2) + marker


ARROWS4 = path("M12 2 V22 M2 12 H22 M12 2 L9 5 M12 2 L15 5 M12 22 L9 19 M12 22 L15 19 "
               "M2 12 L5 9 M2 12 L5 15 M22 12 L19 9 M22 12 L19 15")

ICONS = {
    # Standard
    "Standard_NewPrjToolButton": page(),
    "Standard_OpenPrjToolButton": path("M2 6 H9 L11 8 H20 V20 H2 Z", fill="#f0d080") + path("M2 20 L6 11 H23 L20 20", fill="#f8e0a0"),
    "Standard_SavePrjToolButton": rect(3, 3, 18, 18, fill="#a0b8e0") + rect(7, 3, 10, 6, fill=PAPER) + rect(6, 13, 12, 8, fill=PAPER),
    "Standard_PrintToolButton": rect(6, 2, 12, 7, fill=PAPER) + rect(2, 9, 20, 8, fill="#c0c0c0") + rect(6, 14, 12, 8, fill=PAPER),
    "Standard_DeleteToolButton": line(5, 5, 19, 19, RED, 3) + line(19, 5, 5, 19, RED, 3),
    "Standard_PropertiesToolButton": rect(3, 3, 18, 18, fill=PAPER) + line(6, 8, 18, 8) + line(6, 12, 18, 12) + line(6, 16, 14, 16),
    "Standard_HelpToolButton": circle(12, 12, 10, BLUE) + text("?", 12, 17.5, 14, BLUE),
    # Project
    "Project_AddImgToolButton": picture(line(20, 15, 20, 23, RED, 2) + line(16, 19, 24, 19, RED, 2)),
    "Project_DelPrjItemToolButton": picture(line(16, 15, 23, 22, RED, 2) + line(23, 15, 16, 22, RED, 2)),
    "Project_OpenSelPrjItemToolButton": picture(path("M15 20 H22 M19 17 L22 20 L19 23", RED, 2)),
    # View
    "View_Zoom1_1ToolButton": magnifier(text("1", 10, 13, 8)),
    "View_ZoomInToolButton": magnifier(line(7, 10, 13, 10) + line(10, 7, 10, 13)),
    "View_ZoomOutToolButton": magnifier(line(7, 10, 13, 10)),
    "View_ZoomWindowToolButton": magnifier(rect(7, 7, 6, 6, RED, sw=1.2, dash="2,1")),
    "View_ZoomFitToolButton": magnifier(path("M6 8 V6 H8 M12 6 H14 V8 M14 12 V14 H12 M8 14 H6 V12", RED, 1.2)),
    "View_PanToolButton": ARROWS4,
    "View_PrevViewToolButton": path("M6 12 A7 7 0 1 1 12 19", INK, 2) + path("M2 9 L6 13 L10 9", INK, 2),
    "View_MagnifierToolButton": magnifier(circle(10, 10, 4, BLUE, "#c0d8ff", 0.5)),
    # Selection
    "Selection_SelectionToolButton": path("M6 3 V19 L10 15 L13 21 L15 20 L12 14 H18 Z", fill=PAPER),
    "Selection_SelectAllToolButton": rect(3, 3, 18, 18, dash="2,2") + dot(7, 7) + dot(17, 7) + dot(7, 17) + dot(17, 17),
    "Selection_InvertSelectionToolButton": rect(3, 3, 18, 18, dash="2,2") + path("M3 3 H21 L3 21 Z", RED, 0.5, "#f0a0a0"),
    "Selection_UnselectAllToolButton": rect(3, 3, 18, 18, dash="2,2") + line(8, 8, 16, 16, RED, 2) + line(16, 8, 8, 16, RED, 2),
    # Constraints
    "Rectify_OpticalAxisToolButton": circle(12, 12, 7) + line(12, 2, 12, 22, RED, 1.2) + line(2, 12, 22, 12, RED, 1.2),
    "Rectify_CadenteHorzToolButton": line(2, 6, 22, 10, BLUE) + line(2, 18, 22, 14, BLUE) + dot(22, 12),
    "Rectify_CadenteVertToolButton": line(6, 2, 10, 22, BLUE) + line(18, 2, 14, 22, BLUE) + dot(12, 22),
    "Rectify_GCPToolButton": path("M12 4 L20 19 H4 Z", RED, 1.6, "#f8c0c0") + dot(12, 14, INK, 1.4),
    # Measures
    "Measure_KMeasureToolButton": line(3, 14, 21, 14, BLUE) + line(3, 10, 3, 18) + line(21, 10, 21, 18) + text("K", 12, 10, 9),
    "Measure_QMeausureToolButton": line(3, 14, 21, 14, BLUE) + line(3, 10, 3, 18) + line(21, 10, 21, 18) + text("?", 12, 10, 9),
    # Draw
    "Draw_PointToolButton": line(6, 12, 18, 12, INK, 1) + line(12, 6, 12, 18, INK, 1) + dot(12, 12, BLUE, 2.5),
    "Draw_LineToolButton": line(4, 20, 20, 4, BLUE, 2) + dot(4, 20) + dot(20, 4),
    "Draw_XLineToolButton": line(1, 23, 23, 1, BLUE, 1.6) + dot(9, 15) + dot(15, 9),
    "Draw_PolylineToolButton": path("M3 20 L8 6 L14 16 L21 4", BLUE, 2),
    "Draw_PolygonToolButton": path("M4 18 L6 6 L16 3 L21 13 L13 21 Z", BLUE, 2),
    "Draw_RectangleToolButton": rect(3, 6, 18, 12, BLUE, sw=2),
    "Draw_SquareToolButton": rect(5, 5, 14, 14, BLUE, sw=2),
    "Draw_SplineToolButton": path("M3 19 C 8 -2, 14 26, 21 5", BLUE, 2),
    "Draw_FreeHandToolButton": path("M3 14 Q5 6 8 12 T13 12 T18 10 T22 14", BLUE, 2),
    "Draw_Circle2PToolButton": circle(12, 12, 8, BLUE, sw=2) + dot(4, 12) + dot(20, 12),
    "Draw_Circle3PToolButton": circle(12, 12, 8, BLUE, sw=2) + dot(4, 12) + dot(12, 4) + dot(20, 12),
    "Draw_Arc3PToolButton": path("M4 17 A9 9 0 0 1 20 17", BLUE, 2) + dot(4, 17) + dot(12, 8) + dot(20, 17),
    "Draw_TextToolButton": text("A", 12, 19, 18, BLUE),
    "Draw_HatchToolButton": rect(3, 3, 18, 18, BLUE, sw=2) + path("M3 11 L11 3 M3 19 L19 3 M11 21 L21 11", BLUE, 1),
    # Text
    "Text_BoldToolButton": text("B", 12, 18, 16),
    "Text_ItalicToolButton": text("I", 12, 18, 16, weight="normal", style="italic"),
    "Text_UnderlineToolButton": text("U", 12, 17, 15, weight="normal") + line(6, 20, 18, 20),
    "Text_AlignLeftToolButton": line(3, 6, 21, 6) + line(3, 10, 15, 10) + line(3, 14, 21, 14) + line(3, 18, 13, 18),
    "Text_AlignCenterToolButton": line(3, 6, 21, 6) + line(6, 10, 18, 10) + line(3, 14, 21, 14) + line(7, 18, 17, 18),
    "Text_AlignRightToolButton": line(3, 6, 21, 6) + line(9, 10, 21, 10) + line(3, 14, 21, 14) + line(11, 18, 21, 18),
    # Modify
    "ModifyEraseToolButton": path("M4 16 L12 6 L20 12 L14 20 H8 Z", INK, 1.6, "#f0c0d0") + line(2, 21, 22, 21),
    "ModifyCopyToolButton": rect(3, 3, 12, 12, sw=1.6) + rect(9, 9, 12, 12, BLUE, fill=PAPER),
    "ModifyMirrorToolButton": line(12, 2, 12, 22, RED, 1, "2,2") + path("M10 6 L3 18 H10 Z") + path("M14 6 L21 18 H14 Z", BLUE),
    "ModifyOffsetToolButton": path("M3 18 Q12 2 21 18") + path("M7 20 Q12 10 17 20", BLUE),
    "ModifyArrayToolButton": "".join(rect(3 + 7 * i, 3 + 7 * j, 4, 4, BLUE if i + j else INK, sw=1.4) for i in range(3) for j in range(3)),
    "ModifyMoveToolButton": ARROWS4,
    "ModifyRotateToolButton": path("M18 8 A7 7 0 1 0 19 14", INK, 2) + path("M15 7 L19 8 L20 4", INK, 2),
    "ModifyScaleToolButton": rect(2, 12, 8, 8) + rect(2, 4, 16, 16, BLUE) + path("M8 14 L16 6 M12 6 H16 V10", RED, 1.2),
    "ModifyStretchToolButton": path("M3 6 H12 L21 18 H3 Z") + rect(10, 4, 4, 4, RED, sw=1),
    "ModifyLengthenToolButton": line(3, 12, 14, 12, INK, 2) + line(14, 12, 21, 12, BLUE, 2, "2,2") + path("M18 9 L21 12 L18 15", RED, 1.4),
    "ModifyTrimToolButton": line(12, 2, 12, 22) + line(3, 12, 12, 12, BLUE, 2) + line(12, 12, 21, 12, RED, 1.2, "2,2"),
    "ModifyExtendToolButton": line(20, 2, 20, 22) + line(3, 12, 12, 12, BLUE, 2) + line(12, 12, 20, 12, BLUE, 1.2, "2,2"),
    "ModifyBreakToolButton": line(2, 12, 9, 12, BLUE, 2) + line(15, 12, 22, 12, BLUE, 2) + dot(9, 12) + dot(15, 12),
    "ModifyExplodeToolButton": path("M9 9 L3 3 M15 9 L21 3 M9 15 L3 21 M15 15 L21 21", RED, 1.6) + rect(9, 9, 6, 6, BLUE),
    "ModifyCloseFigToolButton": path("M4 18 L6 6 L16 3 L21 13", BLUE, 2) + line(21, 13, 4, 18, RED, 1.4, "2,2"),
    "ModifyAlignToolButton": line(3, 20, 21, 20, RED, 1.2) + rect(4, 10, 6, 10) + rect(13, 6, 6, 14, BLUE),
    "ModifySetZToolButton": text("Z", 12, 18, 16, BLUE),
    "ModifySetDefZToolButton": text("Z", 10, 18, 16) + text("*", 19, 12, 12, RED),
    "ModifySetZEPNParmsToolButton": text("Z", 10, 18, 16) + text("±", 19, 12, 10, RED),
    "ModifySplitToolButton": rect(3, 5, 18, 14, BLUE) + line(12, 2, 12, 22, RED, 1.4, "2,2"),
    # Object properties
    "ObjProps_LayersSetupToolButton": path("M2 8 L12 3 L22 8 L12 13 Z", INK, 1.4, "#c0d8ff") + path("M2 12 L12 17 L22 12") + path("M2 16 L12 21 L22 16"),
    "ObjProps_MakeObjLayerCurrentToolButton": path("M2 10 L12 5 L22 10 L12 15 Z", INK, 1.4, "#c0d8ff") + path("M7 18 L10 21 L18 13", RED, 2),
    # Snaps
    "Snap_GlobalOnOffToolButton": path("M6 4 V13 A6 6 0 0 0 18 13 V4 H14 V13 A2 2 0 0 1 10 13 V4 Z", RED, 1.2, "#f8c0c0"),
    "Snap_AllOffToolButton": path("M6 4 V13 A6 6 0 0 0 18 13 V4 H14 V13 A2 2 0 0 1 10 13 V4 Z", INK, 1.2, "#e0e0e0") + line(3, 3, 21, 21, RED, 2),
    "Snap_EndPointToolButton": snap_line(rect(16, 0, 8, 8, AMBER, sw=1.8)),
    "Snap_MidToolButton": snap_line(path("M11 7 L16 15 H6 Z", AMBER, 1.8)),
    "Snap_IntersectionToolButton": line(3, 3, 21, 21, INK, 1.2) + line(21, 3, 3, 21, INK, 1.2) + path("M8 8 L16 16 M16 8 L8 16", AMBER, 2.4),
    "Snap_AppIntersectionToolButton": line(3, 3, 10, 10, INK, 1.2) + line(21, 3, 3, 21, INK, 1.2) + rect(7, 7, 10, 10, AMBER, sw=1.6),
    "Snap_ExtensionToolButton": line(2, 20, 12, 10, INK, 1.2) + line(12, 10, 22, 0, AMBER, 1.6, "2,2"),
    "Snap_CenterToolButton": circle(12, 12, 8, INK, sw=1.2) + circle(12, 12, 3, AMBER, sw=2),
    "Snap_QuadrantToolButton": circle(12, 14, 8, INK, sw=1.2) + path("M12 2 L16 6 L12 10 L8 6 Z", AMBER, 1.8),
    "Snap_TangentToolButton": circle(12, 14, 7, INK, sw=1.2) + line(2, 7, 22, 7, AMBER, 1.8),
    "Snap_PerpendicularToolButton": line(3, 20, 21, 20, INK, 1.2) + line(12, 4, 12, 20, AMBER, 1.8) + path("M12 16 H16 V20", AMBER, 1.2),
    "Snap_ParallelToolButton": line(3, 18, 15, 4, INK, 1.2) + line(9, 20, 21, 6, AMBER, 1.8),
    "Snap_NodeToolButton": circle(12, 12, 7, AMBER, sw=1.8) + line(7, 7, 17, 17, AMBER, 1.4) + line(17, 7, 7, 17, AMBER, 1.4),
    "Snap_NearestToolButton": snap_line(path("M7 6 H15 L7 16 H15 Z", AMBER, 1.8)),
    "Snap_OrthoToolButton": path("M5 4 V19 H20", AMBER, 2.2),
    "Snap_StdOrthoToolButton": path("M5 4 V19 H20", AMBER, 2.2),
    "Snap_45OrthoToolButton": path("M4 20 H20 M4 20 L16 8", AMBER, 2) + text("45", 16, 23, 7, INK),
    "Snap_5OrthoToolButton": path("M4 20 H20 M4 20 L19 16", AMBER, 2) + text("5", 8, 12, 9, INK),
    "Snap_HOrthoToolButton": line(3, 12, 21, 12, AMBER, 2.4) + path("M6 9 L3 12 L6 15 M18 9 L21 12 L18 15", AMBER, 1.4),
    "Snap_VOrthoToolButton": line(12, 3, 12, 21, AMBER, 2.4) + path("M9 6 L12 3 L15 6 M9 18 L12 21 L15 18", AMBER, 1.4),
}


def main():
    folder = os.path.join(HERE, "icons")
    os.makedirs(folder, exist_ok=True)
    for name, body in sorted(ICONS.items()):
        with open(os.path.join(folder, name + ".svg"), "w", encoding="utf-8") as out:
            out.write('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
                      + body + "</svg>\n")
    with open(os.path.join(HERE, "VantorIcons.qrc"), "w", encoding="utf-8") as qrc:
        qrc.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource>\n')
        for name in sorted(ICONS):
            qrc.write(f"  <file>icons/{name}.svg</file>\n")
        qrc.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
