#pragma once
// The printed slip of one title: which layout serves it and the values each area prints.
//
// PrepararBoleto reads the title, its parties, account and bank and the bar code and writes every
// printed text into ValoresBoleto; MontarBoleto (gbBoletoLayout.h) draws those values on the
// layout's areas. The four layouts differ only in the data of VarianteLayout and a few rules here.
#include "banking/gbCobranca.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kavro::banking {

enum class TLayoutBoleto { TBoleto, TBoleto021, TBoleto104, TBoletoSemRegistro };

// 399 unregistered: TBoletoSemRegistro; 104: TBoleto104; 021: TBoleto021; any other: TBoleto.
TLayoutBoleto EscolherLayout(const TgbTitulo& ATitulo);
QString NomeLayout(TLayoutBoleto ALayout);

// The bank header and the texts of one area.
struct AreaBoleto {
    bool visivel = true;
    QString logo;               // bank code of the logo shown; empty: none
    QString nomeBanco;          // the name text (emptied when a logo stands for it)
    double ptNomeBanco = 10;
    QString codigoBanco;        // bank code with its digit
    QString legendaLocal;       // payment-place caption
    QString localPagamento;
    double ptLocal = 8;
    QString beneficiario;
    QString enderecoBeneficiario;   // empty: the line is hidden and the name drops under its caption
    QString legendaInstrucoes;
};

struct ValoresBoleto {
    TLayoutBoleto layout = TLayoutBoleto::TBoleto;
    QString tituloRelatorio;
    AreaBoleto comprovante, recibo, ficha, compensacao;

    QString vencimento, dataDocumento, numeroDocumento, dataProcessamento;
    QString agenciaCodigo, nossoNumero, carteira, especieDocumento, usoBanco, cip;
    QString aceite, moeda, parcela;
    QString valorDocumento, desconto, valorCobrado, outrosAcrescimos;
    QStringList instrucoes;         // all lines; the cells show the first nine
    QString chaveAsbace;            // TBoleto021's line under the instructions
    QString sacadoNome, sacadoRua, sacadoCep, sacadoInscricao, codigoBaixa;
    QStringList enderecoCedente;    // TBoletoSemRegistro's receipt: the beneficiary's street and complement
    QString legendaAvalista, avalistaNome, avalistaInscricao;
    QString linhaDigitavel;
    QString padraoBarras;           // the engine's element string ("0" narrow, "1" wide)
    QString codigoBarra;
    bool linhaNoRecibo = false;     // the digitable line at the right of the payer's receipt header
    bool semRegistro341 = false;    // bank 341 unregistered: value cells and two captions emptied
};

inline constexpr int LinhasInstrucaoVisiveis = 9;

// Fills the values of the title's slip on the given layout; ADataHoje is the processing date.
// Raises kavro::Error "Nosso Número em branco ou Inválido (...)!" for an empty or zero nosso número,
// ErroConversao for one that is not a number, and the engine's errors of the bank and the bar code.
ValoresBoleto PrepararBoleto(TgbTitulo& ATitulo, TLayoutBoleto ALayout, const QDate& ADataHoje);

// The amount as "#,##0.00" with Brazilian separators; with APrefixo "R$ " in front.
QString FormatarValor(const Currency& AValor, bool APrefixo = false);

} // namespace kavro::banking
