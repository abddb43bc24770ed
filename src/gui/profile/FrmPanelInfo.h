// "Panel Setup Information": the sheet's titles, the plotted stretch, the scales, the unit, the
// first panel number, the datum and the legend on the first page; the panels one by one in a grid
// on the second.
#pragma once

#include "base/ui.h"
#include "gui/profile/recordGrid.h"
#include "profile/panels.h"
#include "shell/appState.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tambril::gui {

class FrmPanelInfo : public QDialog {
    Q_OBJECT
public:
    FrmPanelInfo(AppState &state, Ui &ui, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return tabs_; }
    QLineEdit *communityName() const { return community_; }
    QLineEdit *streamName() const { return stream_; }
    QLineEdit *streamDistance() const { return distance_; }
    QLineEdit *countyName() const { return county_; }
    QLineEdit *stateName() const { return stateName_; }
    QComboBox *startStation() const { return start_; }
    QComboBox *endStation() const { return end_; }
    QComboBox *horizontalScale() const { return hScale_; }
    QComboBox *verticalScale() const { return vScale_; }
    QComboBox *unit() const { return unit_; }
    QLineEdit *startPanelNo() const { return startPanel_; }
    QComboBox *verticalDatum() const { return datum_; }
    QComboBox *legendOption() const { return legend_; }
    RecordGrid *panelGrid() const { return grid_; }
    QPushButton *okButton() const { return ok_; }
    QPushButton *applyButton() const { return apply_; }
    QPushButton *cancelButton() const { return cancel_; }

    // The first page as typed.
    PanelHeaderPage page() const;

Q_SIGNALS:
    // The model was reloaded or the panels edited: the profile view draws again.
    void profileChanged();
    void helpRequested(int topic);

protected:
    void done(int result) override;

private:
    void bindPages();
    void bindPanelGrid();
    bool apply();
    void pageSwitched(int index);

    AppState &state_;
    Ui &ui_;
    PanelHeaderPage remembered_;
    int shownPage_ = 0;
    QTabWidget *tabs_;
    QLineEdit *community_, *stream_, *distance_, *county_, *stateName_;
    QComboBox *start_, *end_, *hScale_, *vScale_, *unit_;
    QLineEdit *startPanel_;
    QComboBox *datum_, *legend_;
    RecordGrid *grid_;
    QPushButton *ok_, *apply_, *cancel_, *help_;
};

} // namespace tambril::gui
