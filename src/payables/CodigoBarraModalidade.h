#pragma once
// Bar codes and typable lines of a payment modality: the entry checks of a bank slip, the cut of an
// entry into the row's columns by the bank's bar-code type, the field grid, and the collection codes
// of the account-and-tax pages. Rules only: the form reads its edits and shows the refusal.
#include "payables/ModalidadeTitulo.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kavro::db {
class Query;
} // namespace kavro::db

namespace kavro::payables {

// ---- Collection codes (accounts and taxes with bar code) ----

struct TCodBarFEBRABAN {
    QString codigoBarra;
    QString linhaDigitavelBloco1, linhaDigitavelBloco2, linhaDigitavelBloco3, linhaDigitavelBloco4;
    QDate DataVencimento; // null: none
    double Valor = 0;
};

// Checks a collection code (44 digits, 8 first, value identifier 6 to 9, its general digit) and
// gives its blocks, amount and due date (the code's date when valid and not before the title's
// issue date). A wrong length or a non-digit: the length message; the rest: the digit message.
ResultadoModalidade decompoeCodBarFEBRABAN(const QString& codigo, const QDate& dataEmissao, TCodBarFEBRABAN& saida);

// Whether a 44-character code carries a due date on or after the issue date.
bool possuiVencimentoCodBar(const QString& codigo, const QDate& dataEmissao);

// Exit of a typable-line block (indice 1 to 4) of an account-and-tax page in the typable-line layout:
// empty passes; 12 digits needed, block 1 first, the block's digit by block 1's value identifier.
ResultadoModalidade verificaBlocoArrecadacao(const QString& bloco, int indice, const QString& bloco1);

// The 44 digits of the four blocks when they hold 48 characters together.
std::optional<QString> codigoDosBlocosArrecadacao(const std::array<QString, 4>& blocos);

// One account-and-tax page of a bank: its controls by objectName.
struct PaginaTributoBanco {
    const char* banco;
    const char* pagina;
    const char* codigoBarra;
    std::array<const char*, 4> blocos;
    const char* grupoLeiaute;
    const char* vencimento;
    const char* valor;
};
const std::vector<PaginaTributoBanco>& paginasTributoBanco();
// The page of CODIGO_BANCO_MODALIDADE (033, 041, 237, 637 or 756); none for another bank.
const PaginaTributoBanco* paginaTributoBanco(const QString& codigoBanco);

// Read-only state of a page's controls for the entry mode ("B" bar code, else typable line).
std::vector<std::pair<const char*, bool>> estadoEntradaCodBarTributo(const PaginaTributoBanco& pagina, const QString& modo,
                                                                      bool possuiVencimento);

// Bar-code exit of an account-and-tax page: an empty code changes nothing; otherwise the code is
// checked and the row gets its blocks, the joined line, the amount (VALOR, and VALOR_DOCUMENTO for
// bank 033) and the due date when the code has one. vencimentoSomenteLeitura: the code has a date.
ResultadoModalidade saidaCodigoBarraTributo(db::Query& linha, const QString& codigoBanco, const QDate& dataEmissao,
                                           bool& vencimentoSomenteLeitura);

// ---- Bank-slip entries ----

enum class LeiauteEntrada { CodigoBarra = 0, LinhaDigitavel = 1 };

// A bank page's slip entry: the entry edit, its layout group, the release forms whose entry is
// checked on exit, and the supplier-bank edit that must be filled first (empty: none).
struct EntradaBoletoBanco {
    const char* banco;
    const char* pagina;
    const char* entrada;
    const char* grupoLeiaute;
    std::vector<const char*> formasConferidas;
    const char* bancoFornecedor;
    bool pagfor = false; // bank 237 outside the "CNAB 240" layout
};
const std::vector<EntradaBoletoBanco>& entradasBoletoBanco();
// The entry of CODIGO_BANCO_MODALIDADE (237 by leiaute_pagfor); none for a bank without one.
const EntradaBoletoBanco* entradaBoletoBanco(const QString& codigoBanco, const QString& leiautePagfor);
// A release form is checked when it is one of the entry's codes (whole codes; an empty one never).
bool entradaConferida(const EntradaBoletoBanco& entrada, const QString& modalidadePagamento);
// The Enter-key test: not empty and not "!" (bank 745 ignores surrounding blanks).
bool entradaParaCorte(const EntradaBoletoBanco& entrada, const QString& texto);

// The check of a slip entry: the length, then the three field digits and the general digit of the
// code rebuilt from a typable line, or the general digit of a bar code.
ResultadoModalidade verificaEntradaBoleto(const QString& texto, LeiauteEntrada leiaute);

// Exit of a slip entry, steps 1 and 2: the supplier bank when the page needs it, then the check
// when the release form asks for it. campoFoco names the control to focus.
ResultadoModalidade saidaEntradaBoleto(const EntradaBoletoBanco& entrada, const QString& texto, LeiauteEntrada leiaute,
                                       const QString& modalidadePagamento, const QString& bancoFornecedor);

// Title of the supplier-bank warning box.
QString tituloAdvertenciaBancoFornecedor();

// ---- The cut by configuration and the field grid ----

struct PecaCodigoBarra {
    int ordem = 0;
    int posicao = 0;
    int tamanho = 0;
    QString nomeCampo;
    QString descricao;
};

// The configuration rows of a bar-code type and layout (TIPO), ordered by ORDEM, from
// KAVRO_FIN.V_CONFIG_BOLETO; an empty type counts as 0.
std::vector<PecaCodigoBarra> leConfiguracaoCodBar(const QVariant& idTipoCodBar, int tipo);

// The configuration of a cut session (one show of the modality form): each type and layout read at
// its first cut and kept for the next ones. Kept only while banking::versaoConfigBoleto stays where
// it was at the reading (a line saved, deleted or copied by the bank register in this process reads
// every type again); esquece() at the session's start drops the rest, so lines changed outside this
// process are read at the next show.
class ConfiguracaoCodBar {
public:
    // The rows as leConfiguracaoCodBar gives them; good until the next call.
    const std::vector<PecaCodigoBarra>& pecas(const QVariant& idTipoCodBar, int tipo);
    void esquece();

private:
    struct Lida {
        double idTipo;
        int tipo;
        std::vector<PecaCodigoBarra> pecas;
    };
    std::vector<Lida> lidas_;
    std::uint64_t versao_ = 0;
};
// The largest POSICAO + TAMANHO - 1 of the rows (0 without rows).
int posicaoMaximaCodBar(const std::vector<PecaCodigoBarra>& pecas);

// Cuts the entry into the row's columns: too short for the rows: the "insuficiente" message and
// nothing written; otherwise every named column cleared and the pieces written in order
// (VALOR_DOCUMENTO in cents; a second piece of a real column after its "0.##" text). A non-numeric
// piece of a number column raises the conversion error.
ResultadoModalidade cortaCodigoBarra(const QString& entrada, const std::vector<PecaCodigoBarra>& pecas, db::Query& linha);

// One line of the field grid.
struct CampoGridBoleto {
    QString descricao;
    QString nomeCampo;
    QString valor;
    bool operator==(const CampoGridBoleto&) const = default;
};
// The grid's lines: one per distinct description and column, the row's value ("0.##" for a real
// column, a single blank when empty).
std::vector<CampoGridBoleto> camposGridBoleto(const std::vector<PecaCodigoBarra>& pecas, const db::Query& linha);
// Writes a grid line's value (as text) into its column; a line without column writes nothing.
void gravaCampoGridBoleto(const CampoGridBoleto& campo, db::Query& linha);

// ---- Small entry rules and clear buttons ----

// Leaving the favoured party's name: a kind left empty becomes "F" when the name is filled.
void tipoPessoaSaidaFavorecido(db::Query& linha);
// HSBC page: FINALIDADE_DOC null becomes 20.
void finalidadePadraoHsbc(db::Query& linha);
// DOC page of the Pagfor layout: CAMPO_LIVRE other than "C" or "D" becomes "C".
void tipoDocTedPadraoPagfor(db::Query& linha);

// A clear button: the edits it empties, the one it focuses (empty: none) and the column it clears
// in edit or insert (empty: none).
struct BotaoLimpaCodBar {
    const char* botao;
    const char* pagina;
    std::vector<const char*> edicoes;
    const char* foco;
    const char* coluna;
};
const std::vector<BotaoLimpaCodBar>& botoesLimpaCodBar();
const BotaoLimpaCodBar* botaoLimpaCodBar(const QString& botao);

} // namespace kavro::payables
