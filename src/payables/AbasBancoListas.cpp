// The list-driven banks (41 Banrisul, 422 Safra, 637 Sofisa, 756 SICOOB): their release forms come
// from the bank's view; each code is sorted into a page group, the set-up shows that page and the
// clearing (a new row only) empties what the release form does not use and sets its defaults.
#include "payables/AbasBancoModalidade.h"
#include "payables/CamposBancoModalidade.h"

namespace kavro::payables {

namespace {

// A group held as one text, codes separated by a comma and a blank; a code belongs to it only when it
// is one of the listed codes (a part of a code, or an empty code, belongs to none).
bool noGrupoLista(const QString& grupo, const QString& codigo)
{
    // Needed because SkipEmptyParts drops only parts of no length: a part made of blanks would be
    // trimmed to nothing below and match an empty code.
    if (codigo.isEmpty())
        return false;
    // "41, 43, 10" is split into "41", " 43" and " 10", hence the trim. The code itself is
    // compared as given, so callers pass it trimmed. An empty group has no parts and matches
    // nothing.
    for (const QString& c : grupo.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (c.trimmed() == codigo)
            return true;
    return false;
}

// One or more release forms that share a single clearing chamber. In a table of these the first
// entry listing the code wins.
struct CamaraFixaLista {
    const char* codigos;
    const char* camara;
};

// One row per bank. The rows in bancosLista are filled by position, so a new or moved field has to
// be moved in every row too. The pointers refer to string literals and are not owned.
struct BancoListaAba {
    const char* codigo;
    const char* favorecido;          // the favoured-party panel
    const char* camara;              // the chamber group
    // A nullptr page means the bank has none of that kind; its group is then the empty text, so no
    // code can lead to it.
    const char* paginaConta, *paginaTitulo, *paginaContas, *paginaTributo, *paginaPix;
    // grupoConta chooses the page in configuraLista, grupoContaLimpeza the clearing in limpaLista.
    // They differ for two banks: Banrisul's "05" and Sofisa's "04" show the account page but are
    // not cleared as account forms.
    const char* grupoConta, *grupoContaLimpeza, *grupoTitulo, *grupoContas, *grupoTributo, *grupoPix;
    // The first table serves the set-up, the second the clearing, which runs later and so decides
    // on a new row. For Banrisul "05" is fixed to "700" only in the first and "10" to "018" only
    // in the second.
    std::vector<CamaraFixaLista> camarasFixas, camarasFixasLimpeza;
    // Safra's is empty and never read, as its part of limpaLista returns earlier.
    const char* contaAnterior;       // V_ModalidadePagamento outside it drops the bar-code type
    const char* bancoConta, *bancoTitulo;   // the supplier-bank entries of the account and title pages
    // Joined with "edt", "lbl" or "RdGTipoLayoutTributos" to form control names, so it must be
    // spelled as in those names.
    const char* prefixo;             // of the bank's own controls
};

// Built on the first call and kept until the program ends, so references to its rows stay valid.
const std::vector<BancoListaAba>& bancosLista()
{
    static const std::vector<BancoListaAba> b = {
        {"41", "PnlBanrisulFavorecido", "rgpBanrisulCamaraCompensacao", "tabBanrisulCredito", "tabBanrisulTitulos",
         "tabBanrisulContas", "tabBanrisulTributo", nullptr, "01, 03, 05, 10, 41, 43, 45", "01, 03, 10, 41, 43, 45", "20, 30, 31", "11",
         "16, 17, 18", "", {{"03, 05", "700"}, {"41, 43", "018"}, {"45", "009"}}, {{"03", "700"}, {"41, 43, 10", "018"}},
         "01, 10, 03, 41, 43, 45", "edtBanrisulBancoFornecedor", "edtBanrisulBancoFornecedorTT", "Banrisul"},
        {"422", "PnlSafraFavorecido", "rgpSafraCamaraCompensacao", "tabSafraCredito", "tabSafraTitulos", nullptr, nullptr, nullptr,
         "CC, DOC, TED, CHQ", "CC, DOC, TED, CHQ", "CAB, COB", "", "", "", {{"DOC", "01"}, {"TED", "02"}, {"CC", "03"}}, {}, "",
         "edtSafraBancoFornecedor", "edtSafraBancoFornecedorTT", "Safra"},
        {"637", "pnlSofisaFavorecido", "rgpSofisaCamaraCompensacao", "tabSofisaCredito", "tabSofisaTitulos", "tabSofisaContas",
         "tabSofisaTributo", "tabSofisaPix", "01, 03, 04, 05, 41, 43, 44, 50, 70", "01, 03, 05, 41, 43, 44, 50, 70", "30, 31", "11",
         "16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27", "45, 47", {{"03", "700"}, {"41, 43, 44", "018"}},
         {{"03", "700"}, {"41, 43, 44", "018"}}, "01, 03, 05, 41, 43, 44", "edtSofisaBancoFornecedor", "edtSofisaBancoFornecedorTT", "Sofisa"},
        {"756", "PnlFavorecidoCPF_CNPJSicoob", "rgpSicoobCamaraCompensacao", "TbSCreditoSicoob", "TbSTitulosSicoob", "TbSContasSicoob",
         "TbSTributoSicoob", nullptr, "01, 03, 05, 41, 43", "01, 03, 05, 41, 43", "30, 31", "11", "16, 17, 18", "",
         {{"03", "700"}, {"41, 43", "018"}}, {{"03", "700"}, {"41, 43", "018"}}, "01, 03, 05, 41, 43", "DBEdtCodBancoFornSicoob",
         "DBEdtCodBancoFornSicoobTT", "Sicoob"},
    };
    return b;
}

// An empty result means that the chamber is not fixed by the code: for Sicoob "43" gives "018" and
// "01" gives nothing.
QString camaraFixa(const std::vector<CamaraFixaLista>& tabela, const QString& codigo)
{
    for (const CamaraFixaLista& c : tabela)
        if (noGrupoLista(QLatin1String(c.codigos), codigo))
            return QLatin1String(c.camara);
    return {};
}

// Compares the texts, not the pointers. An unknown code falls back to the first entry, so the
// table must not be empty.
const BancoAba& abaDoBanco(const char* codigo)
{
    for (const BancoAba& b : bancosAbas())
        if (qstrcmp(b.codigo, codigo) == 0)
            return b;
    return bancosAbas().front();
}

// For Safra and "CodigoBarraTT" this gives "edtSafraCodigoBarraTT".
QString nomeLista(const BancoListaAba& b, const char* resto) { return QStringLiteral("edt") + QLatin1String(b.prefixo) + QLatin1String(resto); }

const QStringList camposCodigoBarra = {"CODIGO_BARRA_BOLETO", "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3",
                                       "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"};
// Also holds TIPO_CONTRIBUINTE and INDICATIVO_FORMA_PAGAMENTO, which limpaLista writes as
// defaults, so the order of writing and clearing matters.
const QStringList camposTributo = {"ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL", "INDICATIVO_FORMA_PAGAMENTO",
                                   "CODIGO_RECEITA_TRIBUTO", "NUMERO_REFERENCIA_TRIBUTO", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE",
                                   "NOME_CONTRIBUINTE", "EXERCICIO", "VALOR_OUTRAS_ENTIDADES", "CODIGO_PARAMETRO_PAG_INSS",
                                   "DESCRICAO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"};
// Emptied for the Pix forms, together with the key columns.
const QStringList dadosBancoFornecedor = {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR",
                                          "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"};

// Writes null into each column except those in exceto; names in exceto that are not in colunas
// have no effect.
void limpa(LinhaAbasBanco& linha, const QStringList& colunas, const QStringList& exceto = {})
{
    for (const QString& c : colunas)
        if (!exceto.contains(c))
            linha.grava(c, QVariant());
}

// Works on the entries of the title page, not on the row's columns, which limpa empties
// separately. rotulos covers the bank label and the bar-code type, codigoBarra the bar code
// itself.
void esvaziaTitulo(ModeloAbasBanco& m, LinhaAbasBanco& linha, const BancoListaAba& b, bool rotulos, bool codigoBarra)
{
    if (codigoBarra)
        linha.esvaziaEntrada(nomeLista(b, "CodigoBarraTT"));
    if (rotulos) {
        linha.esvaziaEntrada(QStringLiteral("lbl") + QLatin1String(b.prefixo) + QStringLiteral("BancoTT"));
        linha.esvaziaEntrada(nomeLista(b, "TipoCodBarraTT"));
    }
    (void)m;
}

// Hides everything first, finds the page of the code, shows it and then sets up that page's
// controls. It runs for rows in any state, so its writes to the row depend on that state.
void configuraLista(ModeloAbasBanco& m, LinhaAbasBanco& linha, const BancoListaAba& b)
{
    const BancoAba& aba = abaDoBanco(b.codigo);
    const QString banco = QLatin1String(b.codigo);
    // Trimmed because the group test compares whole codes: "41 " from a padded column would belong
    // to no group.
    const QString codigo = textoCampo(linha, QStringLiteral("MODALIDADE_PAGAMENTO")).trimmed();
    const bool inserindo = linha.estado() == EstadoLinhaAba::Insercao;
    const bool edicao = linha.estado() == EstadoLinhaAba::Edicao;
    const auto s = [](const char* c) { return QLatin1String(c); };
    // 1
    m.controle(s(aba.paginas)).visivel = false;
    // Hiding every inner page keeps the page of the previously chosen code from staying visible
    // beside the new one.
    for (const char* p : aba.paginasInternas)
        m.controle(s(p)).visivel = false;
    // Shown for every code at first; the tax page hides it again further down.
    m.controle(s(b.favorecido)).visivel = true;
    // Has to come before the page set-up, which may write a chamber again. It applies even when
    // the code belongs to no group.
    if (inserindo && (banco == s("41") || banco == s("422"))) {
        linha.grava(s("CODIGO_COMPENSACAO"), QVariant());
        linha.grava(s("TIPO_CHAVE"), QVariant());
    }
    // 2
    const char* pagina = nullptr;
    // The page groups of one bank share no code, so the order of these tests does not change the
    // result. For Sicoob "31" leads to TbSTitulosSicoob.
    if (noGrupoLista(s(b.grupoConta), codigo))
        pagina = b.paginaConta;
    else if (noGrupoLista(s(b.grupoTitulo), codigo))
        pagina = b.paginaTitulo;
    else if (noGrupoLista(s(b.grupoContas), codigo))
        pagina = b.paginaContas;
    else if (noGrupoLista(s(b.grupoTributo), codigo))
        pagina = b.paginaTributo;
    else if (noGrupoLista(s(b.grupoPix), codigo))
        pagina = b.paginaPix;
    // With an empty or unlisted code the pages stay hidden and only the favoured-party panel is
    // shown.
    if (!pagina)
        return;   // 9
    m.controle(s(aba.paginas)).visivel = true;
    m.controle(s(aba.paginas)).paginaAtiva = s(pagina);
    m.controle(s(pagina)).visivel = true;
    // A null column reads as 0, so the supplier-bank step of the account page is skipped when no
    // bank is entered.
    const double bancoFornecedor = linha.campo(s("CODIGO_BANCO_FORNECEDOR")).toDouble();
    EstadoControleAba& camara = m.controle(s(b.camara));
    // Compares pointers, which works because pagina was copied from a field of this same row and
    // is not null here.
    if (pagina == b.paginaConta && banco != s("422")) {
        // 3
        camara.habilitado = true;
        if (bancoFornecedor > 0)
            m.chama(linha, QStringLiteral("saidaBancoFornecedor(%1)").arg(s(b.bancoConta)));
        const QString fixa = camaraFixa(b.camarasFixas, codigo);
        // The release form dictates the chamber, so the user cannot choose it: for Sofisa "44"
        // disables the group and stands for "018".
        if (!fixa.isEmpty()) {
            camara.habilitado = false;
            // Sofisa and SICOOB write only while an existing row is edited; on a new row
            // limpaLista writes the same chamber right afterwards.
            if (banco == s("41") ? linhaEditando(linha) : edicao)
                linha.grava(s("CODIGO_COMPENSACAO"), fixa);
        } else if (banco != s("41")) {
            // Drops the chamber of an earlier release form, as the user may now choose one.
            // Banrisul keeps what the row holds.
            gravaSeEditando(linha, s("CODIGO_COMPENSACAO"), QVariant());
        }
        if (banco == s("41")) {
            // The Pix panel, key type, account type and key entry are open for this code alone.
            const bool pix = codigo == s("45");
            for (const char* c : {"pnlBanrisulPix", "rgpBanrisulTipoChave", "rgpBanrisulTipoConta"})
                m.controle(s(c)).habilitado = pix;
            m.controle(s("edtBanrisulChavePix")).somenteLeitura = !pix;
            for (const char* c : {"edtBanrisulBancoFornecedor", "edtBanrisulAgencia", "edtBanrisulDigitoAgencia", "edtBanrisulConta",
                                  "edtBanrisulDigitoConta"})
                m.controle(s(c)).somenteLeitura = false;
            m.controle(s("btnBanrisulBancoFornecedor")).habilitado = true;
            // Overrides the state set above, in agreement with the table: "01" and "10" are the
            // account codes of this bank without a fixed chamber in the set-up.
            camara.habilitado = codigo == s("01") || codigo == s("10");
            if (pix) {
                camara.habilitado = false;
                gravaSeEditando(linha, s("CODIGO_COMPENSACAO"), QStringLiteral("009"));
            }
            m.chama(linha, QStringLiteral("cliqueTipoChaveBanrisul"));
        }
    } else if (pagina == b.paginaConta) {
        // 4: Safra
        const bool cheque = codigo == s("CHQ");
        m.controle(s("pnlSafraCamaraCompensacao")).visivel = !cheque;
        if (!cheque) {
            m.controle(s(pagina)).legenda = QStringLiteral("DOC / TED / Crédito em Conta");
            // The item and the stored code run in parallel: DOC is item 0 and "01", TED item 1 and
            // "02", CC item 2 and "03". Changing the order of the items means changing both.
            camara.itemEscolhido = codigo == s("DOC") ? 0 : codigo == s("TED") ? 1 : 2;
            gravaSeEditando(linha, s("CODIGO_COMPENSACAO"), camaraFixa(b.camarasFixas, codigo == s("DOC") || codigo == s("TED") ? codigo : s("CC")));
            camara.habilitado = false;
        } else {
            m.controle(s(pagina)).legenda = QStringLiteral("Cheque Administrativo");
        }
        for (const char* c : {"edtSafraBancoFornecedor", "edtSafraAgencia", "edtSafraConta"})
            m.controle(s(c)).somenteLeitura = false;
        m.controle(s("btnSafraBancoFornecedor")).habilitado = true;
        if (bancoFornecedor > 0)
            m.chama(linha, QStringLiteral("saidaBancoFornecedor(%1)").arg(s(b.bancoConta)));
        // Written whatever the row holds, while the title page fills these two columns only when
        // they are empty.
        gravaSeEditando(linha, s("TIPO_DOCUMENTO"), QStringLiteral("OUT"));
        gravaSeEditando(linha, s("INDICATIVO_FORMA_PAGAMENTO"), QStringLiteral("01"));
    } else if (pagina == b.paginaTitulo) {
        // 5
        m.chama(linha, QStringLiteral("montaGridCamposBoleto"));
        // Tests the text here, not the number as on the account page.
        if (!textoCampo(linha, s("CODIGO_BANCO_FORNECEDOR")).trimmed().isEmpty())
            m.chama(linha, QStringLiteral("saidaBancoFornecedor(%1)").arg(s(b.bancoTitulo)));
        if (banco == s("422")) {
            m.controle(s(pagina)).legenda = QStringLiteral("Liquidação de cobrança");
            if (textoCampo(linha, s("TIPO_DOCUMENTO")).isEmpty())
                gravaSeEditando(linha, s("TIPO_DOCUMENTO"), QStringLiteral("OUT"));
            if (textoCampo(linha, s("INDICATIVO_FORMA_PAGAMENTO")).isEmpty())
                gravaSeEditando(linha, s("INDICATIVO_FORMA_PAGAMENTO"), QStringLiteral("01"));
        }
    } else if (pagina == b.paginaContas) {
        // 6
        const QString grupo = QStringLiteral("RdGTipoLayoutTributos") + s(b.prefixo);
        // Item 0 of the layout group gives "B"; any other value, also no choice at all, gives "L".
        m.chama(linha, QStringLiteral("configuraEntradaCodBarTributo(%1)").arg(linha.itemEscolhido(grupo) == 0 ? s("B") : s("L")));
    } else if (pagina == b.paginaTributo) {
        // 7
        const QString p = s(b.prefixo);
        // campoParametroInssDaPagina is used without a null check, so it has to know the tax page
        // of every bank that has one.
        const QStringList referencia = {QStringLiteral("lbl") + p + QStringLiteral("Referencia"), nomeLista(b, "Referencia"),
                                        QStringLiteral("lbl") + p + QStringLiteral("CodigoPagamento"),
                                        QLatin1String(campoParametroInssDaPagina(s(b.paginaTributo))->edit),
                                        QLatin1String(campoParametroInssDaPagina(s(b.paginaTributo))->botao),
                                        QStringLiteral("lbl") + p + QStringLiteral("DescricaoPagamento")};
        // The reference and the INSS payment parameter are shown for "16" only; limpaLista empties
        // their columns for the other tax codes.
        for (const QString& c : referencia)
            m.controle(c).visivel = codigo == s("16");
        m.controle(s(b.favorecido)).visivel = false;
        // These two codes take a full date of eight digits, the others month and year in six.
        // Caption and maximum length must change together.
        const bool dia = codigo == s("16") || codigo == s("18");
        m.controle(QStringLiteral("lbl") + p + QStringLiteral("Exercicio")).legenda =
            dia ? QStringLiteral("Exercício (DDMMAAAA)") : QStringLiteral("Exercício (MMAAAA)");
        m.controle(nomeLista(b, "Exercicio")).tamanhoMaximo = dia ? 8 : 6;
    } else if (pagina == b.paginaPix) {
        // 8
        m.controle(s("rgpSofisaTipoChave")).habilitado = codigo == s("45");
        m.controle(s("edtSofisaChavePix")).habilitado = codigo == s("45");
        m.controle(s("edtSofisaPixQrCode")).habilitado = codigo == s("47");
        // The chosen item and the column value go together, so the two are set side by side.
        m.controle(s("rgpSofisaFinalidadePix")).itemEscolhido = 0;
        gravaSeEditando(linha, s("FINALIDADE_DOC"), QStringLiteral("01"));
    }
}

// Does nothing unless the row is being inserted, so stored rows keep their values. The account,
// title and tax branches record the code in vModalidadePagamento, which the next account clearing
// reads as the previous release form.
void limpaLista(ModeloAbasBanco& m, LinhaAbasBanco& linha, const BancoListaAba& b)
{
    if (linha.estado() != EstadoLinhaAba::Insercao)
        return;
    const auto s = [](const char* c) { return QLatin1String(c); };
    const QString banco = s(b.codigo);
    const QString codigo = textoCampo(linha, s("MODALIDADE_PAGAMENTO")).trimmed();
    // 1
    linha.grava(s("TIPO_PESSOA_FAVORECIDO"), QStringLiteral("F"));
    // The account and title branches empty this again with camposTributo; it stays for the tax
    // forms, whose branch does not clear that list.
    linha.grava(s("TIPO_CONTRIBUINTE"), 2);
    // Turns a 0 into null, so that a text test of the column finds it empty.
    if (linha.campo(s("CODIGO_BANCO_FORNECEDOR")).toDouble() == 0)
        linha.grava(s("CODIGO_BANCO_FORNECEDOR"), QVariant());
    if (banco == s("422")) {
        // 7
        linha.grava(s("INDICATIVO_FORMA_PAGAMENTO"), QStringLiteral("01"));
        linha.grava(s("TIPO_DOCUMENTO"), QStringLiteral("OUT"));
        if (noGrupoLista(s(b.grupoContaLimpeza), codigo)) {
            limpa(linha, camposCodigoBarra);
            limpa(linha, camposTributo);
            limpa(linha, {"VALOR_DOCUMENTO", "FINALIDADE_DOC"});
            esvaziaTitulo(m, linha, b, false, true);
            m.chama(linha, QStringLiteral("fechaGridBoleto"));
            m.vModalidadePagamento = codigo;
        } else if (noGrupoLista(s(b.grupoTitulo), codigo)) {
            limpa(linha, {"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED", "FINALIDADE_DOC", "ID_TIPO_CODBAR"});
            // The exception keeps the "01" written above, since INDICATIVO_FORMA_PAGAMENTO is part
            // of camposTributo.
            limpa(linha, camposTributo, {"INDICATIVO_FORMA_PAGAMENTO"});
            limpa(linha, camposCodigoBarra);
            esvaziaTitulo(m, linha, b, true, false);
            m.vModalidadePagamento = codigo;
        }
        // Safra is finished here, also for a code in neither group; the steps below serve the
        // other three banks.
        return;
    }
    if (noGrupoLista(s(b.grupoContaLimpeza), codigo)) {
        // 2
        m.controle(s(b.camara)).habilitado = true;
        limpa(linha, camposCodigoBarra);
        limpa(linha, camposTributo);
        linha.grava(s("VALOR_DOCUMENTO"), QVariant());
        esvaziaTitulo(m, linha, b, false, true);
        // Must run before the new code is recorded below. For Sicoob a change from "30" to "01"
        // drops the bar-code type, one from "03" to "01" keeps it, and so does the first code of a
        // new row, when nothing is recorded yet.
        if (!m.vModalidadePagamento.isEmpty() && !noGrupoLista(s(b.contaAnterior), m.vModalidadePagamento)) {
            linha.grava(s("ID_TIPO_CODBAR"), QVariant());
            esvaziaTitulo(m, linha, b, true, false);
        }
        m.chama(linha, QStringLiteral("fechaGridBoleto"));
        // Banrisul only fills empty columns, the others overwrite: a FINALIDADE_TED of "7" stays
        // for Banrisul and becomes "5" for Sofisa.
        const bool sempre = banco != s("41");
        const std::pair<const char*, const char*> padroes[] = {{"FINALIDADE_TED", "5"}, {"FINALIDADE_DOC", "20"}, {"COMP_TIPO_SERVICO", "01"}};
        for (const auto& [coluna, valor] : padroes)
            if (sempre || textoCampo(linha, s(coluna)).isEmpty())
                linha.grava(s(coluna), QString::fromLatin1(valor));
        // Has to follow the clearing of camposTributo, which contains this column.
        if (textoCampo(linha, s("INDICATIVO_FORMA_PAGAMENTO")).trimmed().isEmpty())
            linha.grava(s("INDICATIVO_FORMA_PAGAMENTO"), QStringLiteral("01"));
        const QString fixa = camaraFixa(b.camarasFixasLimpeza, codigo);
        if (!fixa.isEmpty()) {
            m.controle(s(b.camara)).habilitado = false;
            linha.grava(s("CODIGO_COMPENSACAO"), fixa);
        } else {
            // Removes a chamber left by an earlier release form.
            linha.grava(s("CODIGO_COMPENSACAO"), QVariant());
        }
        m.vModalidadePagamento = codigo;
        // Must follow step 2: "45" is not in Banrisul's clearing table, so the chamber has just
        // been emptied there.
        if (banco == s("41") && codigo == s("45")) {
            // 3
            linha.grava(s("CODIGO_COMPENSACAO"), QStringLiteral("009"));
            if (textoCampo(linha, s("TIPO_CHAVE")) != s("05")) {
                limpa(linha, dadosBancoFornecedor);
                limpa(linha, {"TIPO_CHAVE", "CHAVE_PIX"});
            }
            limpa(linha, QStringList{"PIX_QRCODE"} + camposCodigoBarra, {"CODIGO_BARRA_BOLETO"});
            // Fills each of the two from the supplier only where the row has none, so it has to
            // come after the clearing above.
            for (const char* c : {"CHAVE_PIX", "TIPO_CHAVE"})
                if (textoCampo(linha, s(c)).isEmpty())
                    linha.grava(s(c), linha.campoFornecedor(s(c)));
            m.chama(linha, QStringLiteral("cliqueTipoChaveBanrisul"));
        }
    } else if (noGrupoLista(s(b.grupoTitulo), codigo)) {
        // 4
        limpa(linha, {"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED"});
        limpa(linha, camposTributo);
        limpa(linha, camposCodigoBarra);
        // Here the boleto grid is not closed, unlike in the account and tax branches, since the
        // set-up has just called montaGridCamposBoleto.
        linha.grava(s("FINALIDADE_DOC"), QStringLiteral("3"));
        m.vModalidadePagamento = codigo;
    } else if (noGrupoLista(s(b.grupoTributo), codigo)) {
        // 5
        limpa(linha, {"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED", "INDICATIVO_FORMA_PAGAMENTO", "ID_TIPO_CODBAR", "VALOR_DOCUMENTO"});
        limpa(linha, camposCodigoBarra);
        esvaziaTitulo(m, linha, b, true, true);
        m.chama(linha, QStringLiteral("fechaGridBoleto"));
        // "16" is the one tax code whose page shows these fields, so only there may they keep a
        // value.
        if (codigo != s("16"))
            limpa(linha, {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS", "DESCRICAO_PARAMETRO_PAG_INSS"});
        linha.grava(s("FINALIDADE_DOC"), QStringLiteral("3"));
        m.vModalidadePagamento = codigo;
    } else if (noGrupoLista(s(b.grupoPix), codigo)) {
        // 6
        limpa(linha, dadosBancoFornecedor);
        limpa(linha, {"TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE"});
    }
}

} // namespace

// Makes the group test reachable from outside the unnamed namespace; the code has to come trimmed.
bool codigoNoGrupoLista(const QString& grupo, const QString& codigo) { return noGrupoLista(grupo, codigo); }

// Returns the group texts themselves, in the order of the fields. A code in both account groups
// appears twice: Safra's "TED" gives "CC, DOC, TED, CHQ" two times. An unknown bank gives an empty
// list.
QStringList gruposDoCodigoLista(const QString& banco, const QString& codigo)
{
    QStringList r;
    for (const BancoListaAba& b : bancosLista())
        if (banco == QLatin1String(b.codigo))
            for (const char* g : {b.grupoConta, b.grupoContaLimpeza, b.grupoTitulo, b.grupoContas, b.grupoTributo, b.grupoPix})
                if (noGrupoLista(QLatin1String(g), codigo))
                    r << QLatin1String(g);
    return r;
}

// The set-up runs before the clearing, so on a new row the values written by limpaLista are the
// last ones. For a bank outside this table it returns false and touches neither model nor row.
bool configuraBancoLista(ModeloAbasBanco& modelo, LinhaAbasBanco& linha, const QString& banco)
{
    for (const BancoListaAba& b : bancosLista())
        if (banco == QLatin1String(b.codigo)) {
            configuraLista(modelo, linha, b);
            limpaLista(modelo, linha, b);
            return true;
        }
    return false;
}

} // namespace kavro::payables
