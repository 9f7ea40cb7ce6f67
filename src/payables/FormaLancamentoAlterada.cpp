// The change of a fixed-list release-form chooser: the common frame (the INSS pair cleared, the insert
// defaults, the item's code and effects, the set-up) with each bank's differences.
#include "payables/BancoFornecedorModalidade.h"
#include "payables/FormasLancamentoBanco.h"
#include "payables/GruposPaginasBanco.h"

#include "platform/ui/DialogService.h"

namespace kavro::payables {

bool aplicaPaginaEscolhida(ModeloAbasBanco& modelo, const char* aba, const QString& codigo);

// regraSantander asks for the supplier's bank through this object; an empty result makes it leave
// the row's bank as it is.
std::optional<QVariant> ServicosFormaLancamento::bancoFornecedor(const QVariant& titulo, const QVariant& tituloModalidade)
{
    return bancoFornecedorModalidade(titulo, tituloModalidade);
}

QVariant ServicosFormaLancamento::nomeBanco(const QVariant& codigoBanco) { return nomeBancoModalidade(codigoBanco); }

namespace {

// The one list of the supplier's account columns, shared by the ContaFornecedor effect,
// limpaDadosBancarios and the Santander rule, so a column added here is cleared by all three.
const QStringList& colunasContaFornecedor()
{
    static const QStringList c = {QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"), QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"),
                                  QStringLiteral("CONTA_CORRENTE_FORNECEDOR"), QStringLiteral("DIGITO_CONTA_FORNECEDOR")};
    return c;
}

// Writes an empty QVariant, that is Null, and not the empty string that the Esvazia effect writes.
void limpaColunas(LinhaAbasBanco& linha, const QStringList& colunas)
{
    for (const QString& c : colunas)
        gravaSeEditando(linha, c, QVariant());
}

void limpaInss(LinhaAbasBanco& linha)
{
    limpaColunas(linha, {QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"), QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")});
}

void limpaDadosBancarios(LinhaAbasBanco& linha)
{
    limpaColunas(linha, QStringList{QStringLiteral("CODIGO_BANCO_FORNECEDOR"), QStringLiteral("BANCO_CREDITO")} + colunasContaFornecedor());
}

bool insercao(const LinhaAbasBanco& linha) { return linha.estado() == EstadoLinhaAba::Insercao; }

// Overwrites what the columns hold, each time the chooser changes during an insertion. It must
// therefore run before aplicaEfeitos, so that the chosen item's own values prevail over the
// defaults.
void padroesInsercao(LinhaAbasBanco& linha, std::initializer_list<std::pair<const char*, QVariant>> padroes)
{
    if (!insercao(linha))
        return;
    for (const auto& [coluna, valor] : padroes)
        linha.grava(QLatin1String(coluna), valor);
}

// Writes the item's code first and then its effects in list order, so a later effect on the same
// column wins.
void aplicaEfeitos(LinhaAbasBanco& linha, const ItemFormaLancamento& item)
{
    gravaSeEditando(linha, QStringLiteral("MODALIDADE_PAGAMENTO"), item.codigo);
    for (const EfeitoForma& e : item.efeitos) {
        if (e.soInsercao && !insercao(linha))
            continue;
        // The column may be null, as the group effects below bring their own column lists and do
        // not use it.
        const QString coluna = e.coluna ? QLatin1String(e.coluna) : QString();
        switch (e.tipo) {
        case EfeitoFormaLancamento::Grava: gravaSeEditando(linha, coluna, e.valor); break;
        case EfeitoFormaLancamento::Limpa: gravaSeEditando(linha, coluna, QVariant()); break;
        case EfeitoFormaLancamento::Esvazia: gravaSeEditando(linha, coluna, QString()); break;
        case EfeitoFormaLancamento::Contribuinte: limpaColunas(linha, {QStringLiteral("TIPO_CONTRIBUINTE"), QStringLiteral("ID_CONTRIBUINTE")}); break;
        case EfeitoFormaLancamento::ContaFornecedor: limpaColunas(linha, colunasContaFornecedor()); break;
        case EfeitoFormaLancamento::DadosBancarios: limpaDadosBancarios(linha); break;
        case EfeitoFormaLancamento::LimpaBanco399:
            // Compared as a number, so both "399" and "0399" match; another bank is kept.
            if (textoCampo(linha, QStringLiteral("CODIGO_BANCO_FORNECEDOR")).trimmed().toDouble() == 399)
                gravaSeEditando(linha, QStringLiteral("CODIGO_BANCO_FORNECEDOR"), QVariant());
            break;
        }
    }
}

// 45 and 47 on 341 and 237 CNAB 240: the "Pix" page, the supplier's key (45) or none (47).
void aplicaPix(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const EscolhaFormaLancamento& e, const QString& codigo)
{
    if (codigo != QLatin1String("45") && codigo != QLatin1String("47"))
        return;
    const bool itau = QLatin1String(e.banco) == QLatin1String("341");
    modelo.controle(itau ? QStringLiteral("pgFormaLancItau") : QStringLiteral("pgFormaLancBradesco")).paginaAtiva =
        itau ? QStringLiteral("tbPIX") : QStringLiteral("TabPix");
    // A Pix payment uses no bank, branch or account, so these are cleared for both codes before
    // the key is handled.
    limpaDadosBancarios(linha);
    if (codigo == QLatin1String("45")) {
        for (const char* coluna : {"CHAVE_PIX", "TIPO_CHAVE"}) {
            const QString c = QLatin1String(coluna);
            // A key or type already on the row is kept; only an empty one is taken from the
            // supplier.
            if (!textoCampo(linha, c).isEmpty())
                continue;
            const QVariant v = linha.campoFornecedor(c);
            gravaSeEditando(linha, c, v.isNull() ? QString() : v.toString());
            // CHAVE_PIX has to come first in the list: when the supplier has no key, the row gets
            // an empty one and the loop ends before a type without a key is copied.
            if (c == QLatin1String("CHAVE_PIX") && v.isNull())
                break;
        }
        // The two codes exclude each other's data: 45 drops the QR code, and 47 drops the key and
        // its type.
        gravaSeEditando(linha, QStringLiteral("PIX_QRCODE"), QVariant());
    } else {
        limpaColunas(linha, {QStringLiteral("TIPO_CHAVE"), QStringLiteral("CHAVE_PIX")});
    }
}

// Makes bank codes comparable as text whether they come as numbers or strings: 33 and "33" both
// give "033", and "341" stays. Null gives an empty string, and text that is not a number comes
// back trimmed.
QString codigoTresDigitos(const QVariant& banco)
{
    const QString t = banco.isNull() ? QString() : banco.toString().trimmed();
    bool numero = false;
    const qlonglong n = t.toDouble(&numero);
    return numero ? QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) : t;
}

void regraSantander(LinhaAbasBanco& linha, ServicosFormaLancamento& servicos, int item, const ItemFormaLancamento* escolhido)
{
    // Positions are zero-based, so the first entry of the list and a text not found (-1) both skip
    // the lookup of the supplier's bank.
    if (linhaEditando(linha) && item > 0 && textoCampo(linha, QStringLiteral("CODIGO_BANCO_MODALIDADE")).trimmed().toDouble() == 33) {
        if (const auto banco = servicos.bancoFornecedor(linha.campo(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")),
                                                        linha.campo(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")))) {
            linha.grava(QStringLiteral("CODIGO_BANCO_FORNECEDOR"), *banco);
            linha.grava(QStringLiteral("BANCO_CREDITO"), servicos.nomeBanco(*banco));
        }
    }
    padroesInsercao(linha, {{"FINALIDADE_DOC", QStringLiteral("20")}});
    if (escolhido) {
        aplicaEfeitos(linha, *escolhido);
        // Code 01 requires a supplier bank of 033. The test comes after the lookup and the
        // effects, so it sees the bank they left on the row.
        if (escolhido->codigo == QLatin1String("01") && codigoTresDigitos(linha.campo(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))) != QLatin1String("033")) {
            ui::Message m;
            m.kind = ui::MessageKind::Information;
            m.caption = QStringLiteral(".:: Somente Transferência Bancária ::.");
            m.text = QStringLiteral("Atenção !\r\n\r\nÉ necessário que o fornecedor, possua uma conta no Banco Santander para efetuar o pagamento!!");
            ui::dialogs().show(m);
            gravaSeEditando(linha, QStringLiteral("CODIGO_BANCO_FORNECEDOR"), 33);
            // Another bank's branch and account would credit whichever Santander account bears them.
            limpaColunas(linha, colunasContaFornecedor());
        }
    }
    // Also reached without a chosen item. It only warns: the modality stays as chosen.
    if ((!escolhido || !escolhido->pagamentoEletronico) && !linha.campoTitulo(QStringLiteral("OBSERVACAO_PAGFOR")).toString().isEmpty()) {
        ui::Message m;
        m.kind = ui::MessageKind::Warning;
        m.text = QStringLiteral("Atenção! O Título possui observação Pagamento Eletrônico e a Modalidade selecionada não permite o envio.\r\nPor Favor verificar.");
        ui::dialogs().show(m);
    }
}

void regraPagfor(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const ItemFormaLancamento& item)
{
    // The effects run before the supplier's bank is read, because they may change or clear it.
    aplicaEfeitos(linha, item);
    const QString& c = item.codigo;
    const QString fornecedor = textoCampo(linha, QStringLiteral("CODIGO_BANCO_FORNECEDOR")).trimmed();
    if (c == QLatin1String("30")) {
        modelo.controle(QStringLiteral("PageControl2")).visivel = true;
        for (const BancoAba& b : bancosAbas())
            if (qstrcmp(b.aba, "TabBradesco") == 0)
                modelo.mostraPagina(b, QStringLiteral("TabDDA"));
        modelo.controle(QStringLiteral("TabDDA")).legenda = QStringLiteral("Rastreamento de Titulos (DDA)");
        // The panel shows only for a filled bank other than 237: 341 shows it, while 237 or a
        // blank hides it. The return then skips the page choice and the bank exit below.
        modelo.controle(QStringLiteral("Panel14")).visivel = !fornecedor.isEmpty() && fornecedor.toDouble() != 237;
        return;
    }
    aplicaPaginaEscolhida(modelo, "TabBradesco", c);
    if (c == QLatin1String("03") || c == QLatin1String("07") || c == QLatin1String("08"))
        tipoDocTedPagforClick(modelo, linha);
    // A blank bank converts to 0 and does not trigger the bank's exit.
    if (c == QLatin1String("31") && fornecedor.toDouble() > 0)
        modelo.chama(linha, QStringLiteral("saidaBancoFornecedor(edBanco)"));
}

void regraHsbc(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const ItemFormaLancamento& item)
{
    const QString& c = item.codigo;
    aplicaEfeitos(linha, item);
    aplicaPaginaEscolhida(modelo, "TabHSBC", c);
    static const QStringList banco399 = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("05"), QStringLiteral("07"),
                                         QStringLiteral("34"), QStringLiteral("30")};
    if (banco399.contains(c)) {
        // Runs after the effects, so a bank they left blank becomes 399 for these codes; a bank
        // already filled is kept. The exit is called in both cases, with code 30 using a different
        // edit control.
        if (textoCampo(linha, QStringLiteral("CODIGO_BANCO_FORNECEDOR")).trimmed().isEmpty())
            gravaSeEditando(linha, QStringLiteral("CODIGO_BANCO_FORNECEDOR"), 399);
        modelo.chama(linha, c == QLatin1String("30") ? QStringLiteral("saidaBancoFornecedor(DBEdit13)")
                                                     : QStringLiteral("saidaBancoFornecedor(DBEdit6)"));
    }
    if (c != QLatin1String("34") && c != QLatin1String("30") && c != QLatin1String("31"))
        limpaInss(linha);
}

} // namespace

void aplicaFormaLancamentoBrasil(LinhaAbasBanco& linha)
{
    // Compared as text, so "1" matches and "001" does not.
    if (textoCampo(linha, QStringLiteral("CODIGO_BANCO_MODALIDADE")).trimmed() != QLatin1String("1"))
        return;
    // The pointer is used without a test, so "dbFormaLancamento" must remain a registered chooser
    // name.
    const EscolhaFormaLancamento& e = *escolhaFormaLancamento(QStringLiteral("dbFormaLancamento"));
    const int item = itemFormaLancamento(QLatin1String(e.combo), textoCampo(linha, QStringLiteral("DESCRICAO_MODALIDADE")));
    limpaInss(linha);
    padroesInsercao(linha, {{"TIPO_PESSOA_FAVORECIDO", QStringLiteral("F")}, {"FINALIDADE_DOC", QStringLiteral("20")}});
    if (item >= 0)
        aplicaEfeitos(linha, e.itens[item]);
}

void formaLancamentoAlterada(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, ServicosFormaLancamento& servicos,
                             const QString& combo, const QString& leiautePagfor)
{
    const EscolhaFormaLancamento* e = escolhaFormaLancamento(combo);
    if (!e || linha.estado() == EstadoLinhaAba::Fechada)
        return;
    // The item is found by the description on the row, so DESCRICAO_MODALIDADE must already hold
    // the new text when this is called. Without a match `escolhido` is null, which the branches
    // below handle separately.
    const int item = itemFormaLancamento(combo, textoCampo(linha, QStringLiteral("DESCRICAO_MODALIDADE")));
    const ItemFormaLancamento* escolhido = item >= 0 ? &e->itens[item] : nullptr;
    const QString banco = QLatin1String(e->banco);
    const QString aba = QLatin1String(e->aba);

    // Decided by tab and not by bank, since bank 237 also has a CNAB 240 chooser that takes the
    // general branch. These two tabs return before the final set-up, and without a coded item they
    // change nothing.
    if (aba == QLatin1String("TabBradesco") || aba == QLatin1String("TabHSBC")) {
        if (!escolhido || escolhido->codigo.isEmpty())
            return;
        if (aba == QLatin1String("TabBradesco"))
            regraPagfor(modelo, linha, *escolhido);
        else
            regraHsbc(modelo, linha, *escolhido);
        return;
    }

    if (banco == QLatin1String("1")) {
        aplicaFormaLancamentoBrasil(linha);
    } else if (banco == QLatin1String("33")) {
        limpaInss(linha);
        regraSantander(linha, servicos, item, escolhido);
    } else {
        // Cleared ahead of the defaults and effects, so that an item which fills one of these
        // columns keeps its value.
        if (banco == QLatin1String("356") || banco == QLatin1String("409") || banco == QLatin1String("745"))
            limpaInss(linha);
        if (banco == QLatin1String("745"))
            limpaColunas(linha, {QStringLiteral("FINALIDADE_DOC"), QStringLiteral("CODIGO_COMPENSACAO")});
        if (banco == QLatin1String("356") || banco == QLatin1String("341") || banco == QLatin1String("237"))
            padroesInsercao(linha, {{"TIPO_PESSOA_FAVORECIDO", QStringLiteral("F")}, {"TIPO_CONTRIBUINTE", 2},
                                    {"FINALIDADE_DOC", banco == QLatin1String("237") ? QStringLiteral("01") : QStringLiteral("20")}});
        else if (banco == QLatin1String("409"))
            padroesInsercao(linha, {{"TIPO_PESSOA_FAVORECIDO", QStringLiteral("F")}, {"CODIGO_COMPENSACAO", QStringLiteral("5")}});
        else
            padroesInsercao(linha, {{"TIPO_PESSOA_FAVORECIDO", QStringLiteral("F")}});
        if (escolhido) {
            aplicaEfeitos(linha, *escolhido);
            aplicaPix(modelo, linha, *e, escolhido->codigo);
        }
        if (banco == QLatin1String("356")) {
            // Follows the effects and replaces the "20" default: for code 11 a PAGAMENTO_FGTS of
            // Null or 0 gives "98", and another value gives "22".
            if (escolhido && escolhido->codigo == QLatin1String("11") && insercao(linha)) {
                const QVariant fgts = linha.campo(QStringLiteral("PAGAMENTO_FGTS"));
                linha.grava(QStringLiteral("FINALIDADE_DOC"), fgts.isNull() || fgts.toDouble() == 0 ? QStringLiteral("98") : QStringLiteral("22"));
            }
            // The range counts zero-based positions in the chooser's list, so adding or moving an
            // entry there shifts which items it covers. For these items it also undoes the "F"
            // default written above.
            if (item < 0 || (item >= 5 && item <= 14))
                for (const char* c : {"RAZAO_SOCIAL_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO"})
                    gravaSeEditando(linha, QLatin1String(c), QString());
        }
        // For 341 and 237 the INSS pair survives only with code 16; a text without an item clears
        // it as well.
        if ((banco == QLatin1String("341") || banco == QLatin1String("237")) && !(escolhido && escolhido->codigo == QLatin1String("16")))
            limpaInss(linha);
    }
    // Comes last because the tabs are set up from the row, which has to carry its final values by
    // then.
    modelo.configuraAbasBanco(linha, leiautePagfor);
}

} // namespace kavro::payables
