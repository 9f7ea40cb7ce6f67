/*
 * Classifies a row of the XML list and gives the classification its text and colour.
 * desenhoLinhaImportacaoXml tries its rules from top to bottom and the first match wins, so their
 * order is part of the result; the other two functions only translate the legend it chose.
 */
#include "inbound/workspace/LegendaImportacaoXml.h"

#include <initializer_list>

namespace kavro::inbound {

namespace {

bool um(const QString& v, std::initializer_list<const char*> valores)
{
    for (const char* c : valores)
        if (v == QLatin1String(c))
            return true;
    return false;
}

} // namespace

DesenhoLinhaXml desenhoLinhaImportacaoXml(const LinhaLegendaXml& l)
{
    if (l.situacao.toUpper() != QLatin1String("AUTORIZADA"))
        return {true, LegendaXml::Nenhuma};
    const bool automatico = l.origem == QLatin1String("A");
    const bool semCadastro = l.cadastrado == QStringLiteral("Não");
    const bool semXml = l.xml == QStringLiteral("Não");
    // Not opposites: with ciencia neither "S" nor "N" both are false, and only the manual rule can
    // still match.
    const bool ciente = l.ciencia == QLatin1String("S");
    const bool naoCiente = l.ciencia == QLatin1String("N");
    if (l.mde == QStringLiteral("Não") && semXml && semCadastro && naoCiente && automatico)
        return {false, LegendaXml::Pendente};
    if (l.mde == QLatin1String("Sim") && semXml && semCadastro && um(l.evento, {"2", "CC"}) && ciente && automatico)
        return {false, LegendaXml::Manifestado};
    if (l.mde == QLatin1String("Sim/Confirmado") && semXml && semCadastro && um(l.evento, {"1", "CO"}) && ciente
        && automatico)
        return {false, LegendaXml::ManifestadoConfirmado};
    if (l.mde == QLatin1String("Sim") && semXml && semCadastro && um(l.evento, {"3", "4", "DO", "OR"}) && ciente
        && automatico)
        return {false, LegendaXml::ManifestadoDesconhecimento};
    const bool manifestado = um(l.mde, {"Sim", "Sim/Confirmado"});
    // The event is not looked at: origin "A", mde "Sim", xml "Sim", cadastrado "Não", ciencia "S"
    // ends here whether evento is "2" or "3".
    if (manifestado && l.xml == QLatin1String("Sim") && semCadastro && ciente && automatico)
        return {false, LegendaXml::XmlBaixadoAutomatico};
    // The rules above all require origin "A", so a manual row reaches this one whatever its other
    // fields hold.
    if (l.origem == QLatin1String("M"))
        return {false, LegendaXml::XmlBaixadoManual};
    if (manifestado && naoCiente && automatico)
        return {false, LegendaXml::Pendente};
    return {};
}

QString textoDaLegenda(LegendaXml legenda)
{
    switch (legenda) {
    case LegendaXml::Nenhuma: return {};
    case LegendaXml::Pendente: return QStringLiteral("Pendente");
    case LegendaXml::Manifestado: return QStringLiteral("Manifestado");
    case LegendaXml::ManifestadoConfirmado: return QStringLiteral("Manifestado e Confirmado");
    case LegendaXml::ManifestadoDesconhecimento:
        return QStringLiteral("Manifestado - Desconhecimento ou Operação não realizada");
    case LegendaXml::XmlBaixadoAutomatico: return QStringLiteral("XML Baixado Automático");
    case LegendaXml::XmlBaixadoManual: return QStringLiteral("XML Baixado Manual");
    }
    // Reached only by a value outside the enumeration. Without a default label the compiler can
    // warn when a new legend has no case.
    return {};
}

QColor corDaLegenda(LegendaXml legenda)
{
    switch (legenda) {
    case LegendaXml::Nenhuma: return QColor(Qt::black);
    case LegendaXml::Pendente: return QColor(Qt::red);
    case LegendaXml::Manifestado: return QColor(Qt::magenta);
    case LegendaXml::ManifestadoConfirmado: return QColor(0, 128, 0);
    // The same black as Nenhuma, so only the text tells the two apart.
    case LegendaXml::ManifestadoDesconhecimento: return QColor(Qt::black);
    case LegendaXml::XmlBaixadoAutomatico: return QColor(Qt::blue);
    case LegendaXml::XmlBaixadoManual: return QColor(162, 48, 222);
    }
    return QColor(Qt::black);
}

} // namespace kavro::inbound
