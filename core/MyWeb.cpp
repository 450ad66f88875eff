/*
 * Shows the shop's web address as a rich-text label. The address is read from the database in a
 * transaction of its own, and the installation's default is used when it is empty or the read
 * fails. It becomes a clickable link only when Marco::UrlPermitida accepts it; otherwise it shows
 * as escaped plain text.
 */
#include "core/MyWeb.h"

#include "core/DatosParametros.h"
#include "core/Marco.h"
#include "platform/BaseDatos.h"

TMyWeb::TMyWeb(QWidget *parent) : QLabel(parent) {
    resize(353, 497);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setTextFormat(Qt::RichText);
    setOpenExternalLinks(false);
    // The label never opens links itself; each click goes through Marco::AbrirEnlace.
    connect(this, &QLabel::linkActivated, this, [](const QString &l) { Marco::AbrirEnlace(l); });
}

QString TMyWeb::ReadURLFromDB() const {
    QString url;
    try {
        if (DataBase && DataBase->abierta()) {
            bd::Transaccion t(*DataBase, {true, true, 10});
            t.iniciar();
            url = DatosParametros::EnlaceWeb(t).trimmed();
            t.commit();
        }
    } catch (const bd::Error &) {
        // A failed read takes the same path as an empty address: the default is returned.
        url.clear();
    }
    return url.isEmpty() ? Marco::EnlaceWebDefecto() : url;
}

void TMyWeb::NavigateURLFromDB() {
    direccion_ = ReadURLFromDB();
    QUrl u = Marco::UrlPermitida(direccion_);
    // An empty QUrl means the address was not accepted, so it is shown without a link.
    if (u.isEmpty())
        setText(direccion_.toHtmlEscaped());
    else
        setText(QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(QString::fromUtf8(u.toEncoded()).toHtmlEscaped(),
                         direccion_.toHtmlEscaped()));
}
