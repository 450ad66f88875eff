#include "platform/CeldaTexto.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QTextOption>

namespace {

// A grid shows a few hundred texts at most; past this the kept layouts are dropped.
constexpr int MaximoTextos = 4096;

bool unaLinea(const QString &s) {
    for (QChar c : s)
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

} // namespace

const CeldaTexto::Texto &CeldaTexto::hecho(const Clave &c, const QString &mostrado) const {
    auto it = textos_.find(c);
    if (it != textos_.end())
        return *it;
    Texto t{QStaticText(mostrado), QFontMetricsF(fuente_).horizontalAdvance(mostrado)};
    t.t.setTextFormat(Qt::PlainText);
    // The cell's direction, as the style sets it, not one guessed from the text.
    QTextOption opcion;
    opcion.setTextDirection(Qt::LeftToRight);
    t.t.setTextOption(opcion);
    t.t.setPerformanceHint(QStaticText::AggressiveCaching);
    t.t.prepare(QTransform(), fuente_);
    return *textos_.insert(c, t);
}

const CeldaTexto::Texto &CeldaTexto::texto(const QString &s, int ancho, Qt::TextElideMode corte,
                                           const QFont &fuente) const {
    if (alto_ == 0 || (!fuente.isCopyOf(fuente_) && fuente != fuente_) ||
        textos_.size() >= MaximoTextos) {
        textos_.clear();
        fuente_ = fuente;
        const QFontMetricsF m(fuente);
        alto_ = qCeil(m.ascent() + m.descent());
        interlinea_ = qMax(qreal(0), m.leading());
    }
    // The whole text wherever it fits, whatever the column's width.
    const Texto &entero = hecho({s, -1, 0}, s);
    if (entero.ancho <= ancho || corte == Qt::ElideNone)
        return entero;
    return hecho({s, ancho, int(corte)}, QFontMetricsF(fuente_).elidedText(s, corte, ancho));
}

bool CeldaTexto::comun(const QStyle *estilo) const {
    if (estiloVisto_ != estilo) {
        estiloVisto_ = const_cast<QStyle *>(estilo);
        const auto *proxy = qobject_cast<const QProxyStyle *>(estilo);
        const QStyle *base = proxy && proxy->baseStyle() ? proxy->baseStyle() : estilo;
        const QString nombre = base->name().toLower();
        estiloComun_ = !estilo->inherits("QStyleSheetStyle") &&
                       (nombre == QLatin1String("fusion") || nombre == QLatin1String("windows"));
    }
    return estiloComun_;
}

void CeldaTexto::paint(QPainter *p, const QStyleOptionViewItem &opcion,
                       const QModelIndex &indice) const {
    QStyleOptionViewItem o = opcion;
    initStyleOption(&o, indice);
    const QWidget *w = o.widget;
    QStyle *estilo = w ? w->style() : QApplication::style();
    const bool simple =
        !(o.features & (QStyleOptionViewItem::HasCheckIndicator |
                        QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText)) &&
        !(o.state & (QStyle::State_HasFocus | QStyle::State_Editing)) &&
        o.direction == Qt::LeftToRight && comun(estilo) && unaLinea(o.text);
    if (!simple) {
        estilo->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
        return;
    }
    // As the style draws an item: its panel, then its text in the text colour of its state,
    // inside the focus frame's margin, aligned as the item asks.
    p->save();
    p->setClipRect(o.rect, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    estilo->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, p, w);
    if (!o.text.isEmpty()) {
        QPalette::ColorGroup grupo =
            (o.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (grupo == QPalette::Normal && !(o.state & QStyle::State_Active))
            grupo = QPalette::Inactive;
        p->setPen(o.palette.color(grupo, (o.state & QStyle::State_Selected)
                                             ? QPalette::HighlightedText
                                             : QPalette::Text));
        const int margen = estilo->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        // With no check box and no icon the style gives the text the whole cell (asking it
        // would lay the text out once more to measure it).
        const QRect caja = o.rect.adjusted(margen, 0, -margen, 0);
        const Texto &t = texto(o.text, caja.width(), o.textElideMode, o.font);
        // Across, where the style's layout puts a line of this advance in the box's width
        // (fractional, as it does); down, the line's box aligned in the cell's, less the
        // leading a static text puts above its line.
        const Qt::Alignment al = QStyle::visualAlignment(o.direction, o.displayAlignment);
        const qreal libre = caja.width() - t.ancho;
        const qreal x = caja.x() + ((al & Qt::AlignRight)     ? libre
                                    : (al & Qt::AlignHCenter) ? libre / 2
                                                              : 0);
        const int y = QStyle::alignedRect(o.direction, al, QSize(caja.width(), alto_), caja).y();
        p->setFont(o.font);
        p->drawStaticText(QPointF(x, y - interlinea_), t.t);
    }
    p->restore();
}
