#include "core/Rutas.h"
#include "fiscal/FiscalPrinter.h"
#include "platform/Reloj.h"
#include "tests/fiscal/Impresora.h"
#include "tests/support/Respondedor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace FiscalPrinter;

namespace {

const QString NoAccesibleContinuar =
    QStringLiteral("Impresora NO ACCESIBLE, revise la impresora, desea continuar?");
const QString PreguntaZ = QStringLiteral(
    "No ha cerrado jornada fiscal o no se ha iniciado.Estado RESP_24H_REQ_CIERRE_Z. Desea Iniciar "
    "la Jornada Fiscal?");

QList<TProducto> dosLineas() {
    return {LineaFiscal("Queso", 2.5, 1000), LineaFiscal("Pan", 1, 300)};
}

int boletaSimple(int puerto = 1) {
    return EmitirBoletaFiscal(puerto, dosLineas(), 0, 0, 0, 3000, 0, 0, 1, 1);
}

} // namespace

using Capa = ImpresoraPrueba;

TEST(FiscalTextos, EstadosYRespuestas) {
    struct Caso {
        int codigo;
        const char *texto;
    };
    for (const Caso &c : std::initializer_list<Caso>{
             {1, "ESTADO_JORNADA_FISCAL_NOINICIADA"},
             {2, "ESTADO_JORNADA_FISCAL_INICIADA"},
             {6, "ESTADO_BF_PAGO"},
             {12, "ESTADO_LOAD_BIT_IMG"},
             {1000, "Impresora No responde. Revise Si esta conectada al PC y encendida"},
             {-5, "Impresora No responde. Revise Si esta conectada al PC y encendida"},
             {0, "Estado desconocido de la impresora: 0"},
             {13, "Estado desconocido de la impresora: 13"}})
        EXPECT_EQ(TextoEstado(c.codigo).toStdString(), c.texto) << c.codigo;
    for (const Caso &c :
         std::initializer_list<Caso>{{0, "RESP_EXITO"},
                                     {15, "RESP_NO_HAY_PAPEL"},
                                     {34, "RESP_MEM_FISCAL_LLENA"},
                                     {35, "RESP_24H_REQ_CIERRE_Z"},
                                     {66, "RESP_NF_MAX_LINES"},
                                     {67, "Respuesta desconocida de la impresora: 67"}})
        EXPECT_EQ(TextoRespuesta(c.codigo).toStdString(), c.texto) << c.codigo;
}

TEST(FiscalTextos, PuertoDeLaCuartaLetra) {
    struct Caso {
        const char *ajuste;
        int puerto;
    };
    for (const Caso &c : std::initializer_list<Caso>{
             {"COM1", 1}, {"COM3", 3}, {"COM12", 1}, {"com2", 2}, {"COM", 0}, {"", 0}, {"COMX", 0}})
        EXPECT_EQ(PuertoFiscal(c.ajuste), c.puerto) << c.ajuste;
}

TEST(FiscalTextos, LineaDeBoleta) {
    struct Caso {
        double cantidad, precio;
        int unidades, milesimas, pesos;
    };
    for (const Caso &c : std::initializer_list<Caso>{{2.5, 1000, 2, 500, 1000},
                                                     {1.25, 990, 1, 250, 990},
                                                     {0.5, 99.5, 0, 500, 100},
                                                     {3, 98.5, 3, 0, 98},
                                                     {2.9996, 10, 3, 0, 10}}) {
        TProducto p = LineaFiscal("X", c.cantidad, c.precio);
        EXPECT_EQ(p.Cantidad, c.unidades) << c.cantidad;
        EXPECT_EQ(p.Milesimas, c.milesimas) << c.cantidad;
        EXPECT_EQ(p.Precio, c.pesos) << c.precio;
    }
}

TEST(FiscalTextos, LaDescripcionNoLlevaBytesDeControl) {
    TProducto p = LineaFiscal(QString::fromUtf16(u"Pan\x1b" u"p000\r\n"), 1, 100);
    EXPECT_EQ(p.Descripcion, "Pan p000  ");
}

TEST_F(Capa, SecuenciaDeUnaBoleta) {
    struct Caso {
        int devolucion, recargo, descuento, pago, donacion;
        QStringList enMedio, trasPago;
    };
    const QList<Caso> casos{
        {0, 0, 0, 3000, 0, {"agregardevolucion(devolucion,0)"}, {}},
        {100,
         300,
         200,
         5000,
         50,
         {"agregardevolucion(devolucion,100)", "agregarrecargo(Recargo,300)",
          "agregardescuento(Descuento,200)"},
         {"agregardonacion(donacion,50)"}},
    };
    int numero = 0;
    for (const Caso &c : casos) {
        RespondedorGuion r;
        operaciones.clear();
        int b = EmitirBoletaFiscal(1, dosLineas(), c.devolucion, c.recargo, c.descuento, c.pago,
                                   c.donacion, 0, 1, 1);
        EXPECT_EQ(b, ++numero);
        QStringList esperado{"abrirpuerto(1)",
                             "consultarestado()",
                             "abrirboleta(1,1)",
                             "consultarestado()",
                             "agregaritem(Queso,2,500,1000)",
                             "agregaritem(Pan,1,0,300)"};
        esperado << c.enMedio << QStringLiteral("agregarpago(0,%1)").arg(c.pago) << c.trasPago
                 << "cerrarpago(1)"
                 << "cerrarboleta()"
                 << "cerrarpuerto()"
                 << "cerrarpuerto()";
        EXPECT_EQ(operaciones.join('\n').toStdString(), esperado.join('\n').toStdString());
    }
    // 2.5 x 1000 + 300 = 2800, then 2800 - 100 + 300 - 200 = 2800 for the second receipt.
    QJsonObject m = memoria();
    EXPECT_EQ(m["ultimaBoleta"].toInt(), 2);
    EXPECT_EQ(m["jornada"].toObject()["total"].toInt(), 5600);
    EXPECT_EQ(m["jornada"].toObject()["totales"].toObject()["0"].toInt(), 5600);
    EXPECT_TRUE(papel().contains("Queso 2.500 x 1000 2500"));
    EXPECT_TRUE(papel().contains("BOLETA N° 2"));
}

TEST_F(Capa, NumeroCreceYSobreviveAlReinicio) {
    RespondedorGuion r;
    EXPECT_EQ(boletaSimple(), 1);
    EXPECT_EQ(boletaSimple(), 2);
    // A printer powered up again reads its number back from the fiscal memory.
    {
        EmuladorFiscal e(Rutas::CarpetaFiscal());
        ASSERT_NE(e.abrirpuerto(1), 0);
        EXPECT_EQ(e.boleta(), 2);
    }
    EXPECT_EQ(boletaSimple(), 3);
    EXPECT_EQ(memoria()["diario"].toArray().size(), 3);
    EXPECT_EQ(memoria()["transacciones"].toInt(), 3);
    // No temporary file of the atomic writes is left behind.
    EXPECT_EQ(QDir(carpetaPuerto()).entryList({"*.tmp*"}, QDir::Files).size(), 0);
}

TEST_F(Capa, ImpresoraApagada) {
    fallas("noresponde\n");
    {
        RespondedorGuion r;
        r.pregunta(NoAccesibleContinuar, true);
        EXPECT_EQ(boletaSimple(), 0);
    }
    {
        RespondedorGuion r;
        r.pregunta(NoAccesibleContinuar, false);
        EXPECT_EQ(boletaSimple(), 0);
    }
    EXPECT_FALSE(papel().contains("BOLETA"));
    EXPECT_FALSE(operaciones.contains("abrirboleta(1,1)"));
}

namespace {
// The operator switches the printer on before answering Yes.
class EnciendeYSigue : public RespondedorGuion {
public:
    explicit EnciendeYSigue(QString fallas) : fallas_(std::move(fallas)) {}
    using RespondedorGuion::pregunta;
    bool pregunta(const QString &texto) override {
        QFile::remove(fallas_);
        return RespondedorGuion::pregunta(texto);
    }

private:
    QString fallas_;
};
} // namespace

TEST_F(Capa, ImpresoraEncendidaDuranteLaPregunta) {
    fallas("noresponde\n");
    EnciendeYSigue r(QDir(carpetaPuerto()).filePath(EmuladorFiscal::ArchivoFallas));
    r.pregunta(NoAccesibleContinuar, true);
    EXPECT_EQ(boletaSimple(), 1);
}

TEST_F(Capa, ZPendienteTras24Horas) {
    RespondedorGuion r;
    EXPECT_EQ(boletaSimple(), 1);
    Reloj::fijar(Reloj::Ahora().addSecs(24 * 3600 - 1));
    EXPECT_EQ(boletaSimple(), 2); // still the same day
    Reloj::fijar(Reloj::Ahora().addSecs(1));

    r.pregunta(PreguntaZ, false);
    EXPECT_EQ(boletaSimple(), 0);
    EXPECT_EQ(memoria()["contadorZ"].toInt(), 0);

    r.pregunta(PreguntaZ, true);
    EXPECT_EQ(boletaSimple(), 3);
    QJsonObject m = memoria();
    EXPECT_EQ(m["contadorZ"].toInt(), 1);
    QJsonObject z = m["registrosZ"].toArray().at(0).toObject();
    EXPECT_EQ(z["total"].toInt(), 5600);
    EXPECT_EQ(z["desdeBoleta"].toInt(), 1);
    EXPECT_EQ(z["hastaBoleta"].toInt(), 2);
    // The new day holds only the receipt printed after the Z.
    EXPECT_EQ(m["jornada"].toObject()["total"].toInt(), 2800);
    EXPECT_EQ(m["jornada"].toObject()["desdeBoleta"].toInt(), 3);
    const QString p = papel();
    EXPECT_LT(p.indexOf("INFORME Z N° 1"), p.indexOf("BOLETA N° 3"));
    EXPECT_GT(p.indexOf("INFORME Z N° 1"), p.indexOf("BOLETA N° 2"));
}

TEST_F(Capa, ZPendienteInyectadaYFallaAlCerrarLaJornada) {
    RespondedorGuion r;
    fallas("zpendiente\n");
    r.pregunta(PreguntaZ, true);
    EXPECT_EQ(boletaSimple(), 1);
    EXPECT_EQ(memoria()["contadorZ"].toInt(), 1);
    EXPECT_TRUE(fallasActuales().isEmpty()); // the Z was done

    fallas("zpendiente\nrespuesta emitirinformez 15\n");
    r.pregunta(PreguntaZ, true).espera("RESP_NO_HAY_PAPEL");
    EXPECT_EQ(boletaSimple(), 0);
    EXPECT_EQ(memoria()["contadorZ"].toInt(), 1);
}

TEST_F(Capa, RespuestasYErroresNoDevuelvenElNumeroAnterior) {
    {
        RespondedorGuion r;
        ASSERT_EQ(boletaSimple(), 1);
    }
    struct Caso {
        const char *falla;
        const char *mensaje;
    };
    for (const Caso &c :
         std::initializer_list<Caso>{{"respuesta abrirboleta 3 1", "RESP_ERROR_DE_PROCESO"},
                                     {"respuesta agregaritem 57 1", "RESP_PRECIO_MAYOR_MAX"},
                                     {"respuesta cerrarboleta 14 1", "RESP_ERROR_DE_IMPRESION"},
                                     {"error cerrarboleta 1", "ESTADO_BF_PAGO"},
                                     {"sinpapel", "RESP_NO_HAY_PAPEL"},
                                     {"memorialena", "RESP_MEM_FISCAL_LLENA"}}) {
        // Each case starts from a printer with no document open.
        QJsonObject m = memoria();
        m["documento"] = QJsonValue();
        QFile f(QDir(carpetaPuerto()).filePath(EmuladorFiscal::ArchivoMemoria));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(m).toJson());
        f.close();
        fallas(QString::fromLatin1(c.falla) + "\n");
        RespondedorGuion r;
        r.espera(c.mensaje);
        operaciones.clear();
        EXPECT_EQ(boletaSimple(), 0) << c.falla;
        EXPECT_EQ(memoria()["ultimaBoleta"].toInt(), 1) << c.falla;
        if (QString(c.falla).contains("abrirboleta")) {
            EXPECT_FALSE(operaciones.join(' ').contains("agregaritem")) << c.falla;
        }
    }
    fallas("");
    RespondedorGuion r;
    EXPECT_EQ(boletaSimple(), 2);
}

TEST_F(Capa, SegundoDocumentoRechazadoConUnoAbierto) {
    RespondedorGuion r;
    fallas("respuesta agregarpago 61 1\n");
    r.espera("RESP_MONTO_PAGO_NO_PERMITIDO");
    EXPECT_EQ(boletaSimple(), 0);
    EXPECT_EQ(memoria()["documento"].toObject()["tipo"].toString(), "boleta");

    r.espera("RESP_INVALIDO_PARA_ESTADO");
    EXPECT_EQ(boletaSimple(), 0);
    r.espera("RESP_INVALIDO_PARA_ESTADO").espera("Ha ocurrido un error al imprimir Doc No Fiscal.");
    EXPECT_FALSE(ImprimirDocNoFiscal(1, {"hola"}, 1));
    r.espera("RESP_INVALIDO_PARA_ESTADO").espera("ha ocurrido un error al emitir InformeZ");
    EXPECT_FALSE(InformeZ(1));
}

TEST_F(Capa, PuertoFaltanteOcupado) {
    RespondedorGuion r;
    r.espera(" Puerto serie COM2 no se encuentra disponible");
    EXPECT_EQ(boletaSimple(2), 0);
    r.espera(" Puerto serie COM2 no se encuentra disponible");
    EXPECT_FALSE(GrabarCabecera(2, "X"));
    EXPECT_EQ(operaciones.count("cerrarpuerto()"), 4);

    // One routine at a time: a port held elsewhere is not available.
    EmuladorFiscal otro(Rutas::CarpetaFiscal());
    ASSERT_NE(otro.abrirpuerto(1), 0);
    r.espera(" Puerto serie COM1 no se encuentra disponible");
    EXPECT_FALSE(InformeX(1));
    otro.cerrarpuerto();
    EXPECT_TRUE(InformeX(1));
}

TEST_F(Capa, CabeceraYPie) {
    RespondedorGuion r;
    EXPECT_TRUE(GrabarCabecera(1, "MINIMARKET LA ESQUINA"));
    EXPECT_TRUE(GrabarPie(1, "GRACIAS POR SU COMPRA"));
    EXPECT_EQ(
        operaciones.mid(1, 3).join('|').toStdString(),
        "escribircabecera(1,)|escribircabecera(2,MINIMARKET LA ESQUINA)|escribircabecera(3,)");
    QJsonObject m = memoria();
    EXPECT_EQ(m["cabecera"].toArray().at(1).toString(), "MINIMARKET LA ESQUINA");
    EXPECT_EQ(m["pie"].toArray().at(1).toString(), "GRACIAS POR SU COMPRA");
    EXPECT_TRUE(papel().contains("CABECERA 2: MINIMARKET LA ESQUINA"));
    EXPECT_TRUE(papel().contains("PIE 2: GRACIAS POR SU COMPRA"));
    // Every receipt carries them.
    ASSERT_EQ(boletaSimple(), 1);
    const QString p = papel();
    const int boleta = p.indexOf("BOLETA FISCAL");
    EXPECT_GT(boleta, p.lastIndexOf("\nMINIMARKET LA ESQUINA\n", boleta));
    EXPECT_GT(p.lastIndexOf("\nGRACIAS POR SU COMPRA\n"), p.indexOf("BOLETA N° 1"));

    fallas("noresponde\n");
    r.espera("Impresora NO ACCESIBLE, revise la impresora.");
    EXPECT_FALSE(GrabarPie(1, "OTRO"));
    EXPECT_EQ(memoria()["pie"].toArray().at(1).toString(), "GRACIAS POR SU COMPRA");
}

TEST_F(Capa, Informes) {
    RespondedorGuion r;
    ASSERT_EQ(boletaSimple(), 1);
    EXPECT_TRUE(InformeX(1));
    EXPECT_TRUE(papel().contains("INFORME X"));
    EXPECT_TRUE(InformeZ(1));
    EXPECT_EQ(memoria()["contadorZ"].toInt(), 1);
    EXPECT_FALSE(memoria()["jornada"].toObject()["abierta"].toBool());
    EXPECT_TRUE(InformeZPorRango(1, 1, 1));
    EXPECT_TRUE(InformeZPorTransacciones(1, 1, 1));
    EXPECT_TRUE(InformeZPorFecha(1, "20260302000000", "20260302235959"));
    EXPECT_TRUE(InformeTransaccionesPorFecha(1, "20260302000000", "20260302235959"));
    EXPECT_EQ(operaciones.filter("emitirinformezrango").join("").toStdString(),
              "emitirinformezrango(1,1,1,)");
    EXPECT_TRUE(papel().contains("TRX 1 BOLETA 1"));

    r.espera("RESP_PERIODO_SIN_DATOS").espera("ha ocurrido un error al emitir InformeZ");
    EXPECT_FALSE(InformeZPorRango(1, 5, 9));
    r.espera("RESP_PERIODO_SIN_DATOS")
        .espera("ha ocurrido un error al emitir informes de transacciones.");
    EXPECT_FALSE(InformeTransaccionesPorFecha(1, "20250101000000", "20250102000000"));

    fallas("sinpapel\n");
    r.espera("RESP_NO_HAY_PAPEL").espera("ha ocurrido un error al emitir InformeX");
    EXPECT_FALSE(InformeX(1));
    fallas("error emitirinformez\n");
    r.espera("ESTADO_JORNADA_FISCAL_NOINICIADA").espera("ha ocurrido un error al emitir InformeZ");
    EXPECT_FALSE(InformeZ(1));
    fallas("noresponde\n");
    r.espera("Impresora NO ACCESIBLE, revise la impresora.");
    EXPECT_FALSE(InformeZ(1));
    EXPECT_EQ(memoria()["contadorZ"].toInt(), 1);
}

TEST_F(Capa, DocumentoNoFiscalPruebaYHora) {
    RespondedorGuion r;
    EXPECT_TRUE(ImprimirDocNoFiscal(1, {"primera", "segunda"}, 2));
    EXPECT_TRUE(papel().contains("DOCUMENTO NO FISCAL"));
    EXPECT_TRUE(papel().contains("primera\nsegunda\nFIN DOCUMENTO NO FISCAL"));
    EXPECT_TRUE(operaciones.contains("abrirnofiscal(2,0)"));
    EXPECT_TRUE(operaciones.contains("cerrarnofiscal(1)"));

    r.espera("ESTADO_JORNADA_FISCAL_NOINICIADA");
    EXPECT_TRUE(ProbarImpresora(1));
    fallas("noresponde\n");
    r.espera("TIMEOUT. Causas del eror, la impresora puedes estar apagada ó sin papel.");
    EXPECT_FALSE(ProbarImpresora(1));
    r.espera("Impresora NO ACCESIBLE, revise la impresora.");
    EXPECT_FALSE(AjustarHora(1, 3600));
    fallas("");

    EXPECT_TRUE(AjustarHora(1, 3600)); // the printer says 01:00 while the PC says 09:00
    ASSERT_EQ(boletaSimple(), 1);
    EXPECT_TRUE(papel().contains("02/03/2026 01:00:00"));
    r.espera("RESP_FECHA_FUERA_DE_RANGO").espera("ha ocurrido un error ajustando hora");
    EXPECT_FALSE(AjustarHora(1, 86400));
}

namespace {
// A printer that accepts the closing but keeps its number.
class SinNumeroNuevo : public EmuladorFiscal {
public:
    using EmuladorFiscal::EmuladorFiscal;
    int cerrarboleta() override { return RESP_EXITO; }
};
} // namespace

TEST_F(Capa, BoletaSinNumeroNuevoNoCuenta) {
    RespondedorGuion r;
    ASSERT_EQ(boletaSimple(), 1);
    fijarFabrica([] { return std::make_unique<SinNumeroNuevo>(Rutas::CarpetaFiscal()); });
    r.espera("La impresora no entregó un número de boleta nuevo.");
    EXPECT_EQ(boletaSimple(), 0);
}
