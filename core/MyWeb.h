#pragma once
// The web panel of every main screen: shows the shop's address from CONFIG.ENLACEWEB (or the
// installation's default) as a link that opens only as an http, https or mailto URL.

#include <QLabel>

namespace bd {
class Conexion;
}

class TMyWeb : public QLabel {
    Q_OBJECT
public:
    explicit TMyWeb(QWidget *parent = nullptr);

    // The address to show: CONFIG.ENLACEWEB, or the default when it is empty or unreadable.
    QString URLFromDB() const { return ReadURLFromDB(); }
    // The address comes from the database only; writing it changes nothing.
    void setURLFromDB(const QString &) { WriteURLFromDB(); }

    bd::Conexion *DataBase = nullptr;

    void NavigateURLFromDB();
    // The address shown now (empty before the first navigation).
    const QString &Direccion() const { return direccion_; }

private:
    QString ReadURLFromDB() const;
    void WriteURLFromDB() {}
    QString direccion_;
};
