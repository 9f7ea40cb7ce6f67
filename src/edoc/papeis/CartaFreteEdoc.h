#pragma once
// The papers of a trip's CT-e printed by the manager: the freight letter (carta frete) with its reprint
// control and its record of every print, the inbound invoices the database makes of the printed
// letters, and the trip's fuelling orders. The document-print dialog starts the letter and the fuelling
// report; the form hands its selection, its buttons and its output over the context.
#include "platform/db/Query.h"
#include "platform/report/Document.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kavro::edoc {

// Q_CartaFrete (key 6, letters never printed) and Q_CartaFreteImpressa (key 5, printed before): the
// letters of the selected CT-e (key 1) with their derived columns.
QStringList sqlCartaFrete(int chave);
void preparaCartaFrete(db::Query& q);

// The letter's notice texts by the CIOT registration: the three memos (lines joined by "\n"), the title
// label and the "RODOVIÁRIO DE BENS" label.
struct TextosCartaFrete {
    QString memo1, memo2, memo3, titulo, rodoviario;
};
TextosCartaFrete textosCartaFrete(const QString& registroCiot);
// The carrier's parameters ask to drop the letter's header (retirar_cabecalho_carta_frete 1).
bool verificaRetirarCabecalhoCartaFrete(double sequencial_transportadora);

struct OpcoesCartaFrete {
    bool marcaDagua = false;           // the three "Sem Valor" labels shown
    bool retirarCabecalho = false;     // the header rule by the CIOT registration
};
// ppCartaFrete: A4, three copies of each letter on its page.
report::Document documentoCartaFrete(db::Query& dados, const OpcoesCartaFrete& opcoes);

// One print record of a letter (KAVRO_FIS.SQ_CTE_CARTA_FRETE_EMISSAO, the database user, the server's
// date and time), applied at once.
void registrarEmissaoCartaFrete(double sequencial_carta_frete);
// The user is in KAVRO_FIS.Parametros_Usuario_2via.
bool usuarioReimprimeCartaFrete();

// Q_CTE_Viagem_Abastecimento: the fuelling orders of the trips of the CT-e under key 5.
QStringList sqlAbastecimentoViagem();
void preparaAbastecimentoViagem(db::Query& q);
report::Document documentoAbastecimentoViagem(db::Query& dados);

// The reprint question's answer: nullopt for No; otherwise whether "Modo Rascunho." stayed ticked.
using PerguntaReimpressaoCartaFrete = std::function<std::optional<bool>(const QString& texto)>;

struct ContextoCartaFreteEdoc {
    std::function<db::Query*()> selecionarCTe;                   // key 1 rebuilt; Q_CTeSelecionado
    std::function<void(bool)> habilitaBotoes;
    std::function<void(report::Document documento, bool naImpressora)> saida;
    PerguntaReimpressaoCartaFrete pergunta;
};

class CartaFreteEdoc {
public:
    explicit CartaFreteEdoc(ContextoCartaFreteEdoc contexto);

    void imprimeCartaFrete(bool p_imprimir);
    void controlarReimpressaoCartaFrete(bool p_imprimir);
    void previewAbastecimentoViagem(bool p_imprimir);
    // After the document-print dialog: the inbound invoices of the letters of the last print (those
    // printed before only when no inbound invoice references the letter yet).
    void geraNotaEntradaCartaFrete();

    db::Query Q_CartaFrete;
    db::Query Q_CartaFreteImpressa;

private:
    void imprime(db::Query& dados, bool p_imprimir, bool marcaDagua);
    ContextoCartaFreteEdoc c_;
    double emitenteAtual_ = 0;
};

} // namespace kavro::edoc
