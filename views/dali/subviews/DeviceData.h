#pragma once
// The pages that read and change one device's stored data: its group memberships, its scene
// levels and its variables; and the commands page of the whole line.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "views/dali/subviews/DaliSubView.h"

namespace tvk::dali {

// Groups 0..15 as check boxes: a new address reads QUERY GROUPS 0-7 and 8-15; ticking a box
// sends ADD TO GROUP, clearing it REMOVE FROM GROUP.
class configGroups : public DaliSubView {
    Q_OBJECT
public:
    explicit configGroups(QWidget* parent = nullptr);
    void readList();

protected:
    void addressChanged() override { readList(); }

private:
    QListWidget* lstViewGroups;
    bool m_reading = false;
};

// Scene levels 0..15: a new address reads QUERY SCENE LEVEL of each; a row's level is written with
// DTR and STORE THE DTR AS SCENE (255 removes the device from the scene).
class configScenes : public DaliSubView {
    Q_OBJECT
public:
    explicit configScenes(QWidget* parent = nullptr);
    void readList();
    void saveScene(int scene, int level);

protected:
    void addressChanged() override { readList(); }

private:
    QListWidget* lstViewScenes;
    QLineEdit* txtValue;
};

// The device's levels and fade settings, read on a new address; the settable ones are written with
// DTR and the matching STORE DTR AS ... command.
class configVariables : public DaliSubView {
    Q_OBJECT
public:
    explicit configVariables(QWidget* parent = nullptr);
    void readList();

protected:
    void addressChanged() override { readList(); }

private:
    QListWidget* lstViewVariables;
    QLineEdit* txtValue;
};

// Any command to a device, a group or all devices, and DSI data bytes.
class configCommands : public DaliSubView {
    Q_OBJECT
public:
    explicit configCommands(QWidget* parent = nullptr);

private:
    QComboBox* cboCommand;
    QLineEdit* txtDataDec;
    QLineEdit* txtGroupId;
    QLineEdit* txtShortAddr;
    QLineEdit* txtDSIDataDec;
    QRadioButton *Option1, *Option2, *Option3;
};

} // namespace tvk::dali
