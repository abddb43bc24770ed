// The layer dialog: every layer with its colour, on/off, frozen and locked; new layers; the
// current layer. Apply makes the changes as one undoable step.
#pragma once

#include "drawing/document.h"

#include <QDialog>

class QTableWidget;
class QTableWidgetItem;
class QLineEdit;

namespace tambril::gui {

class FrmVectorDraw;

class FrmLayers : public QDialog {
    Q_OBJECT
public:
    FrmLayers(FrmVectorDraw &editor, drawing::Document &doc, QWidget *parent);
    QTableWidget &table() { return *table_; }
    QLineEdit &newName() { return *newName_; }
    void addLayer();
    // Writes the table into the drawing; false when nothing changed.
    bool apply();

private:
    void addRow(const drawing::Layer &layer, bool current);
    void paintColour(QTableWidgetItem *item, int index);
    FrmVectorDraw &editor_;
    drawing::Document &doc_;
    QTableWidget *table_;
    QLineEdit *newName_;
};

} // namespace tambril::gui
