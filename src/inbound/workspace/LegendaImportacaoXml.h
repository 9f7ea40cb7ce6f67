#pragma once
// How a row of the "Importação XML" list is drawn: a plain function from the row's values to one of
// the legends under the grid (or none), and the legends' captions and colours.
#include <QColor>
#include <QString>

namespace kavro::inbound {

enum class LegendaXml {
    Nenhuma,                     // black
    Pendente,
    Manifestado,
    ManifestadoConfirmado,
    ManifestadoDesconhecimento,  // desconhecimento or operação não realizada
    XmlBaixadoAutomatico,
    XmlBaixadoManual,
};

// The list's hidden columns the drawing reads (MDe, Cadastrado, XML, evento,
// cienciaoperacao_confirmada, origem_xml, situacao).
struct LinhaLegendaXml {
    QString mde;
    QString cadastrado;
    QString xml;
    QString evento;
    QString ciencia;
    QString origem;
    QString situacao;
};

struct DesenhoLinhaXml {
    bool riscado = false;        // a document that is not authorised: struck out, colour unchanged
    LegendaXml legenda = LegendaXml::Nenhuma;
    bool operator==(const DesenhoLinhaXml&) const = default;
};

// The first rule that matches decides.
DesenhoLinhaXml desenhoLinhaImportacaoXml(const LinhaLegendaXml& linha);

QString textoDaLegenda(LegendaXml legenda);
QColor corDaLegenda(LegendaXml legenda);

} // namespace kavro::inbound
