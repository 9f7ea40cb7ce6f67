/*
 * Turns bar codes and typed lines into fields of the modality row, along two paths. Collection
 * codes of 44 digits are split into four check-digit blocks, a value and perhaps a due date, then
 * written to fixed columns. Bank-slip entries are checked according to the bank's table row, then
 * cut into the columns that the bar-code type's configuration names, and the grid shows and writes
 * back those same columns. Static tables tie each bank to its page and edits, and the rules look
 * their rows up there. Checks answer with a refusal to show, or nullopt to go on.
 */
#include "payables/CodigoBarraModalidade.h"

#include "banking/AlteracaoConfigBoleto.h"
#include "banking/CodigoArrecadacao.h"
#include "banking/gbCobranca.h"
#include "core/U_Utilitarios_Digitos.h"
#include "platform/db/Query.h"
#include "platform/format/DisplayFormat.h"

#include <algorithm>

namespace kavro::payables {
namespace {

// Shared by the collection-code split and the bank-slip bar-code check, so both show the same text
// for a wrong length.
const QString kCodBarTamanhoIncorreto = QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
const QString kCodBarDigitoArrecadacao = QStringLiteral("Atenção! Dígito Verificador não confere!");

// An empty foco means the refusal names no edit to focus; the caller may fill campoFoco in
// afterwards, as saidaEntradaBoleto does.
RecusaModalidade recusaCodBar(ui::MessageKind tipo, const QString& texto, const char* foco = "")
{
    return RecusaModalidade{tipo, texto, QString::fromLatin1(foco)};
}

// Decides between number and text handling in the cut, the grid and the write-back, which must
// agree on it. Only Float and Integer count as numeric; a column of another type is handled as
// text.
bool colunaNumerica(const db::Field& campo)
{
    return campo.dataType() == db::FieldType::Float || campo.dataType() == db::FieldType::Integer;
}

} // namespace

// ---- Collection codes ----

ResultadoModalidade decompoeCodBarFEBRABAN(const QString& codigo, const QDate& dataEmissao, TCodBarFEBRABAN& saida)
{
    // The code must be 44 digits: a shorter one or one with a non-digit would be cut into short blocks.
    if (codigo.size() != 44 || !core::somenteDigitos(codigo))
        return recusaCodBar(ui::MessageKind::Error, kCodBarTamanhoIncorreto);
    // No blocks come back when the code's own check digit does not hold, hence the check-digit
    // message below.
    const auto blocos = banking::LinhaDoCodigoArrecadacao(codigo);
    if (!blocos)
        return recusaCodBar(ui::MessageKind::Error, kCodBarDigitoArrecadacao);
    // Reset only after both refusals, so a refused code leaves the caller's structure as it was.
    // The reset also clears an earlier due date, which matters because an invalid DataVencimento
    // means the code carries none.
    saida = TCodBarFEBRABAN{};
    saida.codigoBarra = codigo;
    saida.linhaDigitavelBloco1 = (*blocos)[0];
    saida.linhaDigitavelBloco2 = (*blocos)[1];
    saida.linhaDigitavelBloco3 = (*blocos)[2];
    saida.linhaDigitavelBloco4 = (*blocos)[3];
    saida.Valor = banking::ValorArrecadacao(codigo);
    const QDate data = banking::DataArrecadacao(codigo);
    // A decoded date earlier than the issue date is not taken as a due date: one day before is
    // dropped, the issue day itself is kept. Without a valid issue date there is nothing to
    // compare and the decoded date stands.
    if (data.isValid() && !(dataEmissao.isValid() && data < dataEmissao))
        saida.DataVencimento = data;
    return std::nullopt;
}

// Applies the same date rule as decompoeCodBarFEBRABAN, so the two must change together; otherwise
// the due-date edit's state would disagree with the date written to the row. Only the length is
// tested here, not the digits.
bool possuiVencimentoCodBar(const QString& codigo, const QDate& dataEmissao)
{
    if (codigo.size() != 44)
        return false;
    const QDate data = banking::DataArrecadacao(codigo);
    return data.isValid() && !(dataEmissao.isValid() && data < dataEmissao);
}

// Checks one typed block of 12 digits, the last being the check digit of the first 11. An empty
// block passes, so the user can leave it and come back. The tests run in this order because the
// later ones index into the blocks by position.
ResultadoModalidade verificaBlocoArrecadacao(const QString& bloco, int indice, const QString& bloco1)
{
    if (bloco.isEmpty())
        return std::nullopt;
    if (bloco.size() != 12 || !core::somenteDigitos(bloco))
        return recusaCodBar(ui::MessageKind::Warning,
                            QStringLiteral("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique."));
    // Blocks 2 to 4 cannot be checked alone: the digit that selects the modulus is the third one
    // of block 1. This test also keeps the at(2) below within range.
    if (indice != 1 && bloco1.size() < 12)
        return recusaCodBar(
            ui::MessageKind::Warning,
            QStringLiteral("Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por favor verifique."));
    const QString& primeiro = indice == 1 ? bloco : bloco1;
    // Only an answer of 10 selects modulus 10; whatever else ModuloArrecadacao returns is treated
    // as 11.
    const int modulo = banking::ModuloArrecadacao(primeiro.at(2)) == 10 ? 10 : 11;
    if (banking::DigitoArrecadacao(QStringView(bloco).left(11), modulo) != bloco.at(11).digitValue())
        return recusaCodBar(ui::MessageKind::Error, QStringLiteral("Atenção! Dígito Verificardo não confere!"));
    return std::nullopt;
}

std::optional<QString> codigoDosBlocosArrecadacao(const std::array<QString, 4>& blocos)
{
    // Four blocks of 12 make 48 characters; dropping each block's check digit leaves 4 x 11 = 44,
    // the length of the bar code. Only the sum is tested, so each block should already have passed
    // verificaBlocoArrecadacao.
    if (blocos[0].size() + blocos[1].size() + blocos[2].size() + blocos[3].size() != 48)
        return std::nullopt;
    return blocos[0].left(11) + blocos[1].left(11) + blocos[2].left(11) + blocos[3].left(11);
}

const std::vector<PaginaTributoBanco>& paginasTributoBanco()
{
    // Bank codes are written without leading zeros because the look-up compares them after
    // bancoSemZeros. The bar-code edit names also serve as keys for botoesLimpaCodBar, which
    // compares them case-sensitively, so a name changed here must be changed there too.
    static const std::vector<PaginaTributoBanco> paginas = {
        {"33", "TabContasTributosComCodigoBarrasSantander", "edtCodBarraSantanderCtaTriComCodigoBarra",
         {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra",
          "edtLinDig3SantanderCtaTriComCodigoBarra", "edtLinDig4SantanderCtaTriComCodigoBarra"},
         "rgTipoLayoutSantanderCtaTriComCodigoBarra", "edtDataVencimentoSantanderCtaTriComCodigoBarra",
         "edtValorSantanderCtaTriComCodigoBarra"},
        {"41", "tabBanrisulContas", "EdtCodBarraBanrisulCtaTriComCodigoBarra",
         {"EdtLinDig1BanrisulCtaTriComCodigoBarra", "edtLinDig2BanrisulCtaTriComCodigoBarra",
          "edtLinDig3BanrisulCtaTriComCodigoBarra", "edtLinDig4BanrisulCtaTriComCodigoBarra"},
         "RdGTipoLayoutTributosBanrisul", "edtDataVencimentoBanrisulCtaTriComCodigoBarra",
         "edtValorBanrisulCtaTriComCodigoBarra"},
        {"237", "TabContasTributosComCodigoBarras", "edtCodBarraBradescoCtaTriComCodigoBarra",
         {"edtLinDig1BradescoCtaTriComCodigoBarra", "edtLinDig2BradescoCtaTriComCodigoBarra",
          "edtLinDig3BradescoCtaTriComCodigoBarra", "edtLinDig4BradescoCtaTriComCodigoBarra"},
         "rgTipoLayoutBradescoCtaTriComCodigoBarra", "edtDataVencimentoCtaTriComCodigoBarra", "edtValorCtaTriComCodigoBarra"},
        {"637", "tabSofisaContas", "EdtCodBarraSofisaCtaTriComCodigoBarra",
         {"EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig2SofisaCtaTriComCodigoBarra",
          "EdtLinDig3SofisaCtaTriComCodigoBarra", "EdtLinDig4SofisaCtaTriComCodigoBarra"},
         "RdGTipoLayoutTributosSofisa", "EdtDataVencimentoSofisaCtaTriComCodigoBarra", "edtValorSofisaCtaTriComCodigoBarra"},
        {"756", "TbSContasSicoob", "EdtCodBarraSicoobCtaTriComCodigoBarra",
         {"EdtLinDig1SicoobCtaTriComCodigoBarra", "EdtLinDig2SicoobCtaTriComCodigoBarra",
          "EdtLinDig3SicoobCtaTriComCodigoBarra", "EdtLinDig4SicoobCtaTriComCodigoBarra"},
         "RdGTipoLayoutTributosSicoob", "EdtDataVencimentoSicoobCtaTriComCodigoBarra", "edtValorSicoobCtaTriComCodigoBarra"},
    };
    return paginas;
}

namespace {
// The bank code as the tables write it: "033" and "33" are one bank.
QString bancoSemZeros(const QString& codigoBanco)
{
    // Text that is not a number comes back trimmed but otherwise unchanged, so an empty code stays
    // empty and matches no table row.
    bool numero = false;
    const auto banco = static_cast<long long>(codigoBanco.trimmed().toDouble(&numero));
    return numero ? QString::number(banco) : codigoBanco.trimmed();
}
} // namespace

// Answers nullptr for a bank without a bill page. The pointer refers to the static table and stays
// valid for the whole run.
const PaginaTributoBanco* paginaTributoBanco(const QString& codigoBanco)
{
    const QString banco = bancoSemZeros(codigoBanco);
    for (const auto& pagina : paginasTributoBanco())
        if (banco == QLatin1String(pagina.banco))
            return &pagina;
    return nullptr;
}

// Pairs each edit with a read-only flag. With modo "B" the bar code gets false and the four blocks
// true; with any other mode it is the reverse. The due date is locked when the code supplies it,
// and the value is locked in both modes.
std::vector<std::pair<const char*, bool>> estadoEntradaCodBarTributo(const PaginaTributoBanco& pagina, const QString& modo,
                                                                      bool possuiVencimento)
{
    const bool codigoBarra = modo == QLatin1String("B");
    std::vector<std::pair<const char*, bool>> estado{{pagina.codigoBarra, !codigoBarra}};
    for (const char* bloco : pagina.blocos)
        estado.emplace_back(bloco, codigoBarra);
    estado.emplace_back(pagina.vencimento, possuiVencimento);
    estado.emplace_back(pagina.valor, true);
    return estado;
}

// Fills the row from its own CODIGO_BARRA_BOLETO. An empty code returns before anything is
// touched, so vencimentoSomenteLeitura keeps the value the caller gave it; the same holds when the
// code is refused.
ResultadoModalidade saidaCodigoBarraTributo(db::Query& linha, const QString& codigoBanco, const QDate& dataEmissao,
                                           bool& vencimentoSomenteLeitura)
{
    const QString codigo = linha.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).asString();
    if (codigo.isEmpty())
        return std::nullopt;
    TCodBarFEBRABAN cod;
    // The split runs before the first write, so a refused code leaves the row's line, value and
    // due date unchanged.
    if (auto recusa = decompoeCodBarFEBRABAN(codigo, dataEmissao, cod))
        return recusa;
    // A code without a usable date leaves the row's due date alone, so one entered by hand is not
    // lost.
    if (cod.DataVencimento.isValid())
        linha.fieldByName(QStringLiteral("DATA_VENCIMENTO_BOLETO")).setValue(cod.DataVencimento);
    linha.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BLOCO1")).setValue(cod.linhaDigitavelBloco1);
    linha.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BLOCO2")).setValue(cod.linhaDigitavelBloco2);
    linha.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BLOCO3")).setValue(cod.linhaDigitavelBloco3);
    linha.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BLOCO4")).setValue(cod.linhaDigitavelBloco4);
    // The full line is the four blocks joined in order, check digits included, and so must be
    // rewritten whenever they are.
    linha.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BOLETO"))
        .setValue(cod.linhaDigitavelBloco1 + cod.linhaDigitavelBloco2 + cod.linhaDigitavelBloco3 + cod.linhaDigitavelBloco4);
    linha.fieldByName(QStringLiteral("VALOR")).setValue(cod.Valor);
    // Bank 33 takes the amount in both columns; the comparison drops leading zeros, so "033"
    // qualifies as well.
    if (bancoSemZeros(codigoBanco) == QLatin1String("33"))
        linha.fieldByName(QStringLiteral("VALOR_DOCUMENTO")).setValue(cod.Valor);
    vencimentoSomenteLeitura = cod.DataVencimento.isValid();
    return std::nullopt;
}

// ---- Bank-slip entries ----

const std::vector<EntradaBoletoBanco>& entradasBoletoBanco()
{
    // The list in braces holds the payment forms whose entry gets checked, and the name after it
    // is the supplier-bank edit that must be filled first, "" where the page has no such rule.
    // Bank 237 has two rows, told apart by the final flag, which is true for the Pagfor page.
    static const std::vector<EntradaBoletoBanco> entradas = {
        {"1", "TabDupBancariaBB", "edtCodBarBB", "rgTipoLayoutBB", {"30", "31"}, ""},
        {"33", "TabDupBancariaSantander", "edtCodBarSantander", "rgTipoLayoutSantander", {"11", "30", "31"}, ""},
        {"41", "tabBanrisulTitulos", "edtBanrisulCodBarraTT", "rgpBanrisulTipoLayout", {"30", "31"}, "edtBanrisulBancoFornecedorTT"},
        {"237", "TabSheet_terceiro", "ed_Codigo_Barra", "rg_Linha_Barra", {"31"}, "", true},
        {"237", "TabDupBancariaBradesco", "edtCodBarBradesco", "rgTipoLayoutBradesco", {"19", "30", "31"}, ""},
        {"341", "TabDupBancariaItau", "edtCodBarItau", "rgTipoLayoutItau", {"13", "19", "28", "30", "31"}, ""},
        {"356", "TabDupBancariaReal", "edtCodBarReal", "rgTipoLayoutReal", {"30", "31"}, ""},
        {"399", "TabSheet2", "edtCodBarHSBC", "rgTipoLayoutHSBC", {"31"}, ""},
        {"409", "TabDupBancariaUnb", "edtCodBarUnb", "rgTipoLayoutUnb", {"30", "31"}, ""},
        {"422", "tabSafraTitulos", "edtSafraCodBarraTT", "rgpSafraTipoLayout", {"CAB", "COB"}, "edtSafraBancoFornecedorTT"},
        {"637", "tabSofisaTitulos", "edtSofisaCodBarraTT", "rgpSofisaTipoLayout", {"30", "31"}, "edtSofisaBancoFornecedorTT"},
        {"745", "TabDupBancariaCtb", "edtCodBarCtb", "rgTipoLayoutCtb", {"081"}, ""},
        {"756", "TbSTitulosSicoob", "EdtCodBarraSicoob", "RdGTipoLayoutSicoob", {"30", "31"}, "DBEdtCodBancoFornSicoob"},
    };
    return entradas;
}

const EntradaBoletoBanco* entradaBoletoBanco(const QString& codigoBanco, const QString& leiautePagfor)
{
    const QString banco = bancoSemZeros(codigoBanco);
    // Anything other than exactly "CNAB 240" counts as Pagfor, an empty layout included. So bank
    // 237 gets TabDupBancariaBradesco with "CNAB 240" and TabSheet_terceiro otherwise; for the
    // other banks the layout plays no part.
    const bool pagfor = leiautePagfor != QLatin1String("CNAB 240");
    for (const auto& entrada : entradasBoletoBanco())
        if (banco == QLatin1String(entrada.banco) && (banco != QLatin1String("237") || entrada.pagfor == pagfor))
            return &entrada;
    return nullptr;
}

// A payment form outside the entry's list makes saidaEntradaBoleto skip the digit checks
// altogether, so adding a form to the table makes its entries subject to refusal.
bool entradaConferida(const EntradaBoletoBanco& entrada, const QString& modalidadePagamento)
{
    // Whole codes: "3", "1" or an empty release form is none of "30, 31".
    return std::any_of(entrada.formasConferidas.begin(), entrada.formasConferidas.end(),
                       [&](const char* forma) { return modalidadePagamento == QLatin1String(forma); });
}

bool entradaParaCorte(const EntradaBoletoBanco& entrada, const QString& texto)
{
    // Only bank 745 has its blanks removed first: an entry of spaces is no entry there, while for
    // the other banks it still counts as text to cut.
    const QString t = QLatin1String(entrada.banco) == QLatin1String("745") ? texto.trimmed() : texto;
    return !t.isEmpty() && t != QLatin1String("!");
}

// Expects text that is not empty, which its caller ensures. Length is refused here only when too
// long, from 48 characters for a typed line and from 45 for a bar code; shorter text is left to
// the digit checks.
ResultadoModalidade verificaEntradaBoleto(const QString& texto, LeiauteEntrada leiaute)
{
    if (leiaute == LeiauteEntrada::LinhaDigitavel) {
        if (texto.size() >= 48)
            return recusaCodBar(ui::MessageKind::Error,
                                QStringLiteral("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!"));
        // The field digits alone let a line with a wrong general digit (47 zeros) through.
        if (!core::validaLinhaDigitavel(texto) || !banking::ValidarLinhaDigitavel(texto))
            return recusaCodBar(ui::MessageKind::Error,
                                QStringLiteral("Atenção! Linha Digitável Incorreta!\rDac´s da Linha Digitável não conferem!"));
        return std::nullopt;
    }
    if (texto.size() > 44)
        return recusaCodBar(ui::MessageKind::Error, kCodBarTamanhoIncorreto);
    if (!core::validaCodigoBarras(texto))
        return recusaCodBar(ui::MessageKind::Error,
                            QStringLiteral("Atenção! Código de Barra Incorreto!\rDígito verificador do Código de Barras não confere!"));
    return std::nullopt;
}

// The title goes with the supplier-bank warning, since recusaCodBar sets only kind, text and
// focus.
QString tituloAdvertenciaBancoFornecedor()
{
    return QStringLiteral(".:: Advertência ::.");
}

ResultadoModalidade saidaEntradaBoleto(const EntradaBoletoBanco& entrada, const QString& texto, LeiauteEntrada leiaute,
                                       const QString& modalidadePagamento, const QString& bancoFornecedor)
{
    // The missing supplier bank is reported before the digits are checked and whatever the payment
    // form is. The dereference tests for an empty name, so rows with "" skip the rule; an empty
    // entry also passes, which lets the user leave the page blank.
    if (*entrada.bancoFornecedor && !texto.isEmpty() && bancoFornecedor.trimmed().isEmpty())
        return recusaCodBar(ui::MessageKind::Warning,
                            QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"), entrada.bancoFornecedor);
    if (entradaConferida(entrada, modalidadePagamento) && !texto.isEmpty()) {
        if (auto recusa = verificaEntradaBoleto(texto, leiaute)) {
            // verificaEntradaBoleto does not know which edit the text came from, so the focus is
            // set here to bring the user back to the refused entry.
            recusa->campoFoco = QString::fromLatin1(entrada.entrada);
            return recusa;
        }
    }
    return std::nullopt;
}

// ---- The cut and the grid ----

namespace {
// Gives a null type and a type of 0 the same key, so both bind the same parameter and share one
// cache entry.
double chaveTipoCodBar(const QVariant& idTipoCodBar)
{
    return idTipoCodBar.isNull() ? 0.0 : db::convert::toFloat(idTipoCodBar);
}
} // namespace

// Reads the pieces of one bar-code type. Their order matters to the caller: cortaCodigoBarra joins
// pieces of the same column in the order it receives them, so the ORDER BY decides the resulting
// value.
std::vector<PecaCodigoBarra> leConfiguracaoCodBar(const QVariant& idTipoCodBar, int tipo)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #6018 */ C.ORDEM, C.POSICAO, C.TAMANHO, C.NOME_CAMPO, C.DESCRICAO"
            << " FROM KAVRO_FIN.V_CONFIG_BOLETO C WHERE C.ID_TIPO_CODBAR = :ID_TIPO_CODBAR AND C.TIPO = :TIPO"
            << " ORDER BY C.ORDEM, C.SEQUENCIAL_CONFIG_BOLETO";
    q.paramByName(QStringLiteral("ID_TIPO_CODBAR")).setAsFloat(chaveTipoCodBar(idTipoCodBar));
    q.paramByName(QStringLiteral("TIPO")).setAsInteger(tipo);
    q.open();
    std::vector<PecaCodigoBarra> pecas;
    for (q.first(); !q.eof(); q.next())
        pecas.push_back(PecaCodigoBarra{static_cast<int>(q.fieldByName(QStringLiteral("ORDEM")).asFloat()),
                                        static_cast<int>(q.fieldByName(QStringLiteral("POSICAO")).asFloat()),
                                        static_cast<int>(q.fieldByName(QStringLiteral("TAMANHO")).asFloat()),
                                        q.fieldByName(QStringLiteral("NOME_CAMPO")).asString().trimmed(),
                                        q.fieldByName(QStringLiteral("DESCRICAO")).asString()});
    return pecas;
}

// Reads each pair of type and tipo once and answers from memory afterwards. The reference points
// into the cache, so it must not be kept past a later call or esquece(), either of which may clear
// the entries.
const std::vector<PecaCodigoBarra>& ConfiguracaoCodBar::pecas(const QVariant& idTipoCodBar, int tipo)
{
    // A changed configuration version discards every entry, not just the type that changed,
    // because the version does not say which one it was.
    const std::uint64_t versao = banking::versaoConfigBoleto();
    if (versao != versao_) {
        lidas_.clear();
        versao_ = versao;
    }
    const double id = chaveTipoCodBar(idTipoCodBar);
    for (const Lida& l : lidas_)
        if (l.idTipo == id && l.tipo == tipo)
            return l.pecas;
    // The read finishes before the entry is added, so an exception during it caches nothing. A
    // type without pieces is cached too, as an empty list, and is not queried again until the
    // cache is cleared.
    auto lidas = leConfiguracaoCodBar(id, tipo);
    return lidas_.emplace_back(Lida{id, tipo, std::move(lidas)}).pecas;
}

void ConfiguracaoCodBar::esquece()
{
    lidas_.clear();
}

int posicaoMaximaCodBar(const std::vector<PecaCodigoBarra>& pecas)
{
    int maxima = 0;
    // Positions count from 1, hence the -1: a piece at position 20 with length 25 ends at 20 + 25
    // - 1 = 44. An empty list gives 0.
    for (const auto& peca : pecas)
        maxima = std::max(maxima, peca.posicao + peca.tamanho - 1);
    return maxima;
}

// Cuts the entry into the columns that the pieces name, joining pieces that share a column.
// Without pieces the row is left untouched. The length is checked before any column is cleared, so
// a refused entry does not cost the row its earlier values.
ResultadoModalidade cortaCodigoBarra(const QString& entrada, const std::vector<PecaCodigoBarra>& pecas, db::Query& linha)
{
    if (pecas.empty())
        return std::nullopt;
    const int maxima = posicaoMaximaCodBar(pecas);
    if (entrada.size() < maxima)
        return recusaCodBar(ui::MessageKind::Error,
                            QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a parametrização "
                                           "desse banco!\rExistem campos parametrizados que vão até a posição %1 e o código "
                                           "de barras informado possui apenas %2 posições.")
                                .arg(maxima)
                                .arg(entrada.size()));
    // All target columns are emptied before the first is filled, because the loop below takes a
    // null column as the sign of a first piece. Without this, a second cut would append to the
    // values of the previous one.
    for (const auto& peca : pecas)
        linha.fieldByName(peca.nomeCampo).clear();
    for (const auto& peca : pecas) {
        db::Field& campo = linha.fieldByName(peca.nomeCampo);
        // The configured position starts at 1 and mid() at 0, so position 20 with length 25 reads
        // from index 19.
        const QString texto = entrada.mid(peca.posicao - 1, peca.tamanho);
        if (campo.isNull()) {
            // The amount is coded in cents: "0000012345" becomes 12345 and is stored as 123.45.
            if (peca.nomeCampo.compare(QLatin1String("VALOR_DOCUMENTO"), Qt::CaseInsensitive) == 0)
                campo.setValue(db::convert::toFloat(db::convert::fromUserText(texto, db::FieldType::Float)) / 100.0);
            else if (colunaNumerica(campo))
                campo.setValue(db::convert::fromUserText(texto, db::FieldType::Float));
            else
                campo.setValue(texto);
        } else if (colunaNumerica(campo)) {
            // Numeric pieces are joined as digits, not added: a column holding 12 followed by the
            // piece "03" gives "1203". The format leaves out empty decimals, which would otherwise
            // land in the middle of the number.
            const QString junto = format::formatFloat(QStringLiteral("0.##"), campo.asFloat()) + texto;
            campo.setValue(db::convert::fromUserText(junto, db::FieldType::Float));
        } else {
            campo.setValue(campo.asString() + texto);
        }
    }
    return std::nullopt;
}

// Builds the grid lines from the current row, in the order of the pieces. Pieces with the same
// description and column share one line, since the cut has already joined their text; the same
// column under another description still gets its own.
std::vector<CampoGridBoleto> camposGridBoleto(const std::vector<PecaCodigoBarra>& pecas, const db::Query& linha)
{
    std::vector<CampoGridBoleto> campos;
    campos.reserve(pecas.size());
    for (const auto& peca : pecas) {
        const bool visto = std::any_of(campos.begin(), campos.end(), [&](const CampoGridBoleto& c) {
            return c.descricao == peca.descricao && c.nomeCampo == peca.nomeCampo;
        });
        if (visto)
            continue;
        // A null column, or one the row does not have, shows a single space; findField is used so
        // that a missing column can be tested for.
        QString valor = QStringLiteral(" ");
        if (const db::Field* campo = linha.findField(peca.nomeCampo); campo && !campo->isNull())
            valor = colunaNumerica(*campo) ? format::formatFloat(QStringLiteral("0.##"), campo->asFloat()) : campo->asString();
        campos.push_back(CampoGridBoleto{peca.descricao, peca.nomeCampo, valor});
    }
    return campos;
}

// Writes one edited grid line back to its column, and ignores a line without a column name.
// Amounts are taken as shown, not in cents, so the division by 100 made in the cut must not be
// repeated here.
void gravaCampoGridBoleto(const CampoGridBoleto& campo, db::Query& linha)
{
    if (campo.nomeCampo.trimmed().isEmpty())
        return;
    db::Field& destino = linha.fieldByName(campo.nomeCampo);
    // Blanks are trimmed only for numbers; a text column receives the value as it stands in the
    // grid.
    if (colunaNumerica(destino))
        destino.setValue(db::convert::fromUserText(campo.valor.trimmed(), db::FieldType::Float));
    else
        destino.setValue(campo.valor);
}

// ---- Small entry rules ----

void tipoPessoaSaidaFavorecido(db::Query& linha)
{
    // A legal person's "J" stays: turning it into "F" would send its CNPJ as a CPF.
    if (linha.fieldByName(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO")).asString().isEmpty())
        return;
    // A type made only of blanks counts as missing and gets the default; any other content is
    // kept.
    db::Field& tipo = linha.fieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO"));
    if (tipo.asString().trimmed().isEmpty())
        tipo.setValue(QStringLiteral("F"));
}

void finalidadePadraoHsbc(db::Query& linha)
{
    db::Field& finalidade = linha.fieldByName(QStringLiteral("FINALIDADE_DOC"));
    // Only null gets the default; a stored 0 counts as a choice and stays.
    if (finalidade.isNull())
        finalidade.setValue(20);
}

void tipoDocTedPadraoPagfor(db::Query& linha)
{
    db::Field& tipo = linha.fieldByName(QStringLiteral("CAMPO_LIVRE"));
    const QString valor = tipo.asString();
    // The comparison is exact, so a lower-case "d" is replaced by "C" as well as a null or empty
    // value.
    if (tipo.isNull() || (valor != QLatin1String("C") && valor != QLatin1String("D")))
        tipo.setValue(QStringLiteral("C"));
}

// Lists what each clear button does: its page, the edits to empty, the edit to focus and the
// column to clear, with "" for no focus or no column. Built once on first use from the two page
// tables, so page names are not repeated here. In the first two groups an edit name that matches
// no table row adds no button.
const std::vector<BotaoLimpaCodBar>& botoesLimpaCodBar()
{
    static const std::vector<BotaoLimpaCodBar> botoes = [] {
        std::vector<BotaoLimpaCodBar> b;
        // Collection pages' plain entries: emptied and focused, no column.
        for (const auto& [botao, edicao] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"SpeedButton1", "ed_Codigo_Barra"},          {"SpeedButton12", "edtCodBarHSBC"},
                 {"btnApagaCodBarBB", "edtCodBarBB"},          {"SpeedButton16", "edtCodBarReal"},
                 {"SpeedButton18", "edtCodBarUnb"},            {"SpeedButton20", "edtCodBarCtb"},
                 {"SpeedButton22", "edtCodBarItau"},           {"SpeedButton23", "edtCodBarSantander"},
                 {"SpeedButton26", "edtCodBarBradesco"},       {"SpBCodigoBarraSicoob", "EdtCodBarraSicoob"},
                 {"btnSofisaCodBarraLimpa", "edtSofisaCodBarraTT"}, {"btnBanrisulCodBarraLimpa", "edtBanrisulCodBarraTT"},
                 {"btnSafraCodBarraLimpa", "edtSafraCodBarraTT"}})
            for (const auto& e : entradasBoletoBanco())
                if (qstrcmp(e.entrada, edicao) == 0)
                    b.push_back({botao, e.pagina, {edicao}, edicao, ""});
        // Bill pages' bar code: emptied, focused, CODIGO_BARRA_BOLETO cleared.
        for (const auto& [botao, edicao] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"SpeedButton27", "edtCodBarraBradescoCtaTriComCodigoBarra"},
                 {"SpeedButton24", "edtCodBarraSantanderCtaTriComCodigoBarra"},
                 {"SpeedButton30", "EdtCodBarraSicoobCtaTriComCodigoBarra"},
                 {"btnCodBarraSofisaCtaTriComCodigoBarra", "EdtCodBarraSofisaCtaTriComCodigoBarra"},
                 {"SpeedButton39", "EdtCodBarraBanrisulCtaTriComCodigoBarra"}})
            for (const auto& p : paginasTributoBanco())
                if (qstrcmp(p.codigoBarra, edicao) == 0)
                    b.push_back({botao, p.pagina, {edicao}, edicao, "CODIGO_BARRA_BOLETO"});
        // Bill pages' typable line: the four blocks emptied, LINHA_DIGITAVEL_BOLETO cleared, no focus.
        for (const auto& [botao, banco] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"SpeedButton13", "237"}, {"SpeedButton28", "33"}, {"SpeedButton32", "756"},
                 {"btnBanrisulCodBrrasLimpaLinhaDigitavel", "41"}, {"btnSofisaCodBrrasLimpaLinhaDigitavel", "637"}}) {
            // The pointer is used without a test, so each bank listed above must keep its row in
            // paginasTributoBanco.
            const PaginaTributoBanco* pagina = paginaTributoBanco(QString::fromLatin1(banco));
            b.push_back({botao, pagina->pagina, {pagina->blocos.begin(), pagina->blocos.end()}, "", "LINHA_DIGITAVEL_BOLETO"});
        }
        return b;
    }();
    return botoes;
}

// The name must match exactly, case included; nullptr means the button clears no bar code or line.
const BotaoLimpaCodBar* botaoLimpaCodBar(const QString& botao)
{
    for (const auto& b : botoesLimpaCodBar())
        if (botao == QLatin1String(b.botao))
            return &b;
    return nullptr;
}

} // namespace kavro::payables
