#include "platform/Estilo.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleOption>

#include <cmath>
#include <vector>

namespace {

class EstiloPrograma : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement pe, const QStyleOption *o, QPainter *p,
                       const QWidget *w) const override {
        if (pe == PE_PanelButtonCommand && o) {
            if (auto *b = qstyleoption_cast<const QStyleOptionButton *>(o))
                return panel(*b, p, w);
            if (auto *b = qstyleoption_cast<const QStyleOptionToolButton *>(o))
                return panel(*b, p, w);
        }
        if (pe != PE_FrameLineEdit || !o || o->rect.isEmpty() || !copiable(p)) {
            QProxyStyle::drawPrimitive(pe, o, p, w);
            return;
        }
        const qreal escala = p->device()->devicePixelRatio();
        const QString clave = QStringLiteral("morvanta-campo-%1x%2-%3-%4-%5-%6")
                                  .arg(o->rect.width())
                                  .arg(o->rect.height())
                                  .arg(uint(o->state))
                                  .arg(o->palette.cacheKey())
                                  .arg(int(o->palette.currentColorGroup()))
                                  .arg(escala);
        QPixmap marco;
        if (!QPixmapCache::find(clave, &marco)) {
            marco = QPixmap(o->rect.size() * escala);
            marco.setDevicePixelRatio(escala);
            marco.fill(Qt::transparent);
            QPainter q(&marco);
            q.translate(-o->rect.topLeft());
            QProxyStyle::drawPrimitive(pe, o, &q, w);
            q.end();
            QPixmapCache::insert(clave, marco);
        }
        p->drawPixmap(o->rect.topLeft(), marco);
    }

private:
    // The screens colour a focused button's caption through its palette, and every palette
    // set is a new cache key to the style, which keeps each button panel it draws as a pixmap
    // under its palette's key: each focus change would keep one more. The panel does not use
    // the caption's colour, so it is drawn with one lasting palette per set of the others.
    template <typename Opcion> void panel(Opcion o, QPainter *p, const QWidget *w) const {
        o.palette = paletaPanel(o.palette);
        QProxyStyle::drawPrimitive(PE_PanelButtonCommand, &o, p, w);
    }
    static QPalette paletaPanel(const QPalette &paleta) {
        // The screens run on one thread; a handful of palettes at most.
        static std::vector<QPalette> vistas;
        QPalette sinTexto = paleta;
        sinTexto.setBrush(QPalette::ButtonText, QBrush());
        for (const QPalette &v : vistas)
            if (v == sinTexto)
                return v;
        if (vistas.size() >= 32)
            return paleta;
        vistas.push_back(sinTexto);
        return sinTexto;
    }

    // A copy lands on the same pixels only when the painter moves by whole pixels.
    static bool copiable(const QPainter *p) {
        if (!p->device())
            return false;
        const QTransform t = p->deviceTransform();
        return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
               t.dy() == std::floor(t.dy());
    }
};

} // namespace

namespace Estilo {

void Instalar() {
    // With no base given, the proxy makes the style Qt would pick (the one asked for with -style,
    // else the desktop's) when first used.
    QApplication::setStyle(new EstiloPrograma);
}

} // namespace Estilo
