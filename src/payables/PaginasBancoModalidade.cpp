/*
 * Builds the flat list of records that describes the controls on the banks' payment pages: name,
 * parent, kind, column, caption and list key. monta fills a MontagemPaginas bank by bank, using
 * its helpers for the blocks that several banks repeat and single add calls for the rest, and then
 * reads shared tables for slip entries, tax pages and clear buttons. controlesPaginasBanco runs it
 * once, passes the result through two further functions that extend it, and keeps the finished
 * list for later calls. Records are tied together by name alone, so a control's parent has to be
 * spelt exactly as the panel or page it sits on.
 */
#include "payables/PaginasBancoModalidade.h"

#include "payables/AbasBancoModalidade.h"
#include "payables/CamposBancoModalidade.h"
#include "payables/CodigoBarraModalidade.h"

#include <QStringList>

#include <tuple>

namespace kavro::payables {

namespace {

using T = TipoControleAba;

// Collects the records in c in the order of the calls. Each helper adds a panel before the
// controls inside it, and monta's own calls keep to the same order for the panels they create, so
// a reader going from front to back meets such a parent before its children.
struct MontagemPaginas {
    std::vector<ControleAba> c;

    // The last three arguments may be left out and then stay empty. They are positional: a label
    // or button with a caption but no column has to pass {} for the column first, or its caption
    // would land in the column. For T::Radio the last argument is a list key, for T::Lista the
    // name of a query, and for T::Escolha the choices themselves.
    void add(const QString& nome, const QString& pai, T tipo, const QString& coluna = {}, const QString& legenda = {}, const QString& lista = {})
    {
        c.push_back({nome, pai, tipo, coluna, legenda, lista});
    }
    void campo(const QString& nome, const QString& pai, const QString& coluna, const QString& legenda)
    {
        // The label's name comes from the edit's by swapping the first three characters:
        // dbeContaFornBB gives lblContaFornBB, and edtSofisaExercicio gives lblSofisaExercicio.
        // The edit's name therefore needs a three-letter prefix. The swap works on a copy because
        // replace changes the string it is called on and nome is still needed for the edit.
        add(QString(nome).replace(0, 3, QStringLiteral("lbl")), pai, T::Rotulo, {}, legenda);
        add(nome, pai, T::Edit, coluna);
    }

    // The favoured party's panels of a tab: the name panel, the document panel inside it.
    void favorecido(const QString& aba, const QString& sufixo)
    {
        // With the suffix BB this yields five records: pnlFavorecidoBB on the tab,
        // dbeRazaoFavorecidoBB and pnlDadosFavorecidoBB inside it, and the person type and
        // document inside the latter. Hiding the inner panel can thus leave the name in view,
        // while hiding the outer one takes everything.
        const QString nome = QStringLiteral("pnlFavorecido") + sufixo, dados = QStringLiteral("pnlDadosFavorecido") + sufixo;
        add(nome, aba, T::Painel, {}, QStringLiteral("Favorecido"));
        add(QStringLiteral("dbeRazaoFavorecido") + sufixo, nome, T::Edit, QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"));
        add(dados, nome, T::Painel);
        add(QStringLiteral("rgTipoPessoaFavorecido") + sufixo, dados, T::Radio, QStringLiteral("TIPO_PESSOA_FAVORECIDO"),
            QStringLiteral("Tipo Pessoa"), QStringLiteral("L-PES"));
        add(QStringLiteral("dbeCnpjFavorecido") + sufixo, dados, T::Edit, QStringLiteral("CNPJ_CPF_FAVORECIDO"));
    }
    // The supplier's bank, branch and account on a credit page.
    void conta(const QString& pagina, const QString& sufixo, const QString& edBanco, const QString& psqBanco)
    {
        // The bank edit and its search button come in as full names because they don't follow the
        // suffix rule: BB uses dbeCodBancoForn with no suffix and HSBC uses DBEdit6 with
        // SpeedButton8. The other four fields take the suffix, and each gets a label, so a call
        // adds ten records.
        add(edBanco, pagina, T::Edit, QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
        add(psqBanco, pagina, T::Botao, {}, QStringLiteral("Pesquisa Banco"));
        campo(QStringLiteral("dbeAgenciaForn") + sufixo, pagina, QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"), QStringLiteral("Agência"));
        campo(QStringLiteral("dbeDigitoAgenciaForn") + sufixo, pagina, QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"), QStringLiteral("Dígito"));
        campo(QStringLiteral("dbeContaForn") + sufixo, pagina, QStringLiteral("CONTA_CORRENTE_FORNECEDOR"), QStringLiteral("Conta"));
        campo(QStringLiteral("dbeDigitoContaForn") + sufixo, pagina, QStringLiteral("DIGITO_CONTA_FORNECEDOR"), QStringLiteral("Dígito"));
    }
    // The tax panels of a tax page; `panels` the prefixes the bank has.
    void tributo(const QString& pagina, const QString& sufixo, const QStringList& paineis)
    {
        // Each row holds a panel prefix, then the column and the caption. The order of the rows
        // sets the order of the panels, whatever the order in paineis. pnlDividaAtivaTributo and
        // pnlNumReferencia carry the same column, so a bank with both shows one stored value in
        // two places.
        static const std::vector<std::pair<const char*, std::pair<const char*, const char*>>> campos = {
            {"pnlFGTS", {"ID_FGTS", "Identificador FGTS"}},
            {"pnlDataExercicio", {"EXERCICIO", "Exercício"}},
            {"pnlParcelaTributo", {"NUMERO_PARCELA_NOTIFICACAO", "Nº Parcela / Notificação"}},
            {"pnlReceitaTributo", {"VALOR_RECEITA_BRUTA_ACUMULADA", "Receita Bruta Acumulada"}},
            {"pnlValorOutrasEntidades", {"VALOR_OUTRAS_ENTIDADES", "Valor Outras Entidades"}},
            {"pnlIeTributo", {"ID_CONTRIBUINTE", "Inscrição Estadual / Cód. Município / Nº Declaração"}},
            {"pnlDividaAtivaTributo", {"NUMERO_REFERENCIA_TRIBUTO", "Dívida Ativa / Nº Etiqueta"}},
            {"pnlTipoServicoTributo", {"FINALIDADE_DOC", "Tipo do Serviço"}},
            {"pnlCodigoPagamento", {"CODIGO_PARAMETRO_PAG_INSS", "Código Pagamento"}},
            {"pnlNumReferencia", {"NUMERO_REFERENCIA_TRIBUTO", "Nº Referência (Tributo)"}},
            {"pnlHonorario", {"VALOR_HONORARIO", "Honorários"}},
        };
        for (const auto& [prefixo, dados] : campos) {
            // A panel the bank doesn't list is left out without notice, and so is one whose prefix
            // is misspelt in the caller's list, as the comparison is exact and case-sensitive.
            if (!paineis.contains(QLatin1String(prefixo)))
                continue;
            // The panel is normally prefix plus suffix, such as pnlFGTSBB. Two names break the
            // rule and stay bare: pnlDataExercicio for Real and pnlCodigoPagamento for Itau. Only
            // the panel loses its suffix; the edits inside remain dbeExercicioReal and
            // dbtCodigoPagamentoItau.
            QString painel = QLatin1String(prefixo) + sufixo;
            if ((sufixo == QLatin1String("Real") && painel == QLatin1String("pnlDataExercicioReal"))
                || (sufixo == QLatin1String("Itau") && painel == QLatin1String("pnlCodigoPagamentoItau")))
                painel = QLatin1String(prefixo);
            add(painel, pagina, T::Painel);
            // This panel has its own branch because Real's label is lblExercicio while its edit is
            // dbeExercicioReal, so the two names can't both be cut from the panel's name. The
            // column and caption are written out here, which means a change to this prefix's row
            // in campos has no effect on them.
            if (QLatin1String(prefixo) == QLatin1String("pnlDataExercicio")) {
                add(sufixo == QLatin1String("Real") ? QStringLiteral("lblExercicio") : QStringLiteral("lblExercicio") + sufixo, painel, T::Rotulo, {},
                    QStringLiteral("Exercício"));
                add(QStringLiteral("dbeExercicio") + sufixo, painel, T::Edit, QStringLiteral("EXERCICIO"));
            } else if (QLatin1String(prefixo) == QLatin1String("pnlTipoServicoTributo")) {
                // A radio group instead of an edit, with no separate label, since the group
                // carries its own caption. Itau and Bradesco take the list L-TRIB2 and the other
                // suffixes L-TRIB. As with the year panel, the column and caption are literals
                // here and the row in campos is not read for them.
                add(QStringLiteral("rgTipoServicoTributo") + sufixo, painel, T::Radio, QStringLiteral("FINALIDADE_DOC"),
                    QStringLiteral("Tipo do Serviço"), sufixo == QLatin1String("Itau") || sufixo == QLatin1String("Bradesco") ? QStringLiteral("L-TRIB2") : QStringLiteral("L-TRIB"));
            } else if (QLatin1String(prefixo) == QLatin1String("pnlCodigoPagamento")) {
                // Four controls instead of two: label, edit, search button and a second label with
                // no caption or column of its own. Their names use sufixo and not the panel's
                // name, so Itau's bare panel still holds lblCodigoPagamentoItau. The captions are
                // read as UTF-8 because they contain accented letters; the column names are plain
                // ASCII, so QLatin1String is enough for them.
                add(QStringLiteral("lblCodigoPagamento") + sufixo, painel, T::Rotulo, {}, QString::fromUtf8(dados.second));
                add(QStringLiteral("dbtCodigoPagamento") + sufixo, painel, T::Edit, QLatin1String(dados.first));
                add(QStringLiteral("psqCodigoPagamento") + sufixo, painel, T::Botao, {}, QStringLiteral("Pesquisa"));
                add(QStringLiteral("lblDescricaoPagamento") + sufixo, painel, T::Rotulo);
            } else {
                // mid(3) drops the pnl, so pnlHonorarioItau gives lblHonorarioItau and
                // dbeHonorarioItau. The two bare panel names never reach this branch, so the names
                // made here end in the bank's suffix.
                add(QStringLiteral("lbl") + painel.mid(3), painel, T::Rotulo, {}, QString::fromUtf8(dados.second));
                add(QStringLiteral("dbe") + painel.mid(3), painel, T::Edit, QLatin1String(dados.first));
            }
        }
    }
};

// Adds the controls in blocks, one for each bank, then the blocks that several banks share. The
// list keys differ from bank to bank even where column and caption are the same, so a call copied
// from one bank to another needs its key checked as well as its names.
std::vector<ControleAba> monta()
{
    MontagemPaginas m;
    // The eight panels used for BB, Santander, Real and Unb. They come to 23 records: three for
    // each of the six plain panels, three for the year and two for the service type.
    const QStringList todos = {"pnlFGTS", "pnlDataExercicio", "pnlParcelaTributo", "pnlReceitaTributo", "pnlValorOutrasEntidades", "pnlIeTributo",
                               "pnlDividaAtivaTributo", "pnlTipoServicoTributo"};
    // Used for both Itau and Bradesco, despite its name. It leaves out pnlFGTS and adds the
    // payment code, the reference number and the fees, which makes ten panels and 31 records. A
    // change made for one of the two banks also reaches the other.
    const QStringList itau = {"pnlDataExercicio", "pnlParcelaTributo", "pnlReceitaTributo", "pnlValorOutrasEntidades", "pnlIeTributo",
                              "pnlDividaAtivaTributo", "pnlTipoServicoTributo", "pnlCodigoPagamento", "pnlNumReferencia", "pnlHonorario"};
    // Banco do Brasil
    m.favorecido(QStringLiteral("TabBrasil"), QStringLiteral("BB"));
    // The bank edit has no suffix here, while the other fields of the same call end in BB.
    m.conta(QStringLiteral("TabCreditoCCBB"), QStringLiteral("BB"), QStringLiteral("dbeCodBancoForn"), QStringLiteral("psqBancoBB1"));
    m.add(QStringLiteral("rgCamaraCompensacaoBB"), QStringLiteral("TabCreditoCCBB"), T::Radio, QStringLiteral("CODIGO_COMPENSACAO"), QStringLiteral("Câmara de Compensação"), QStringLiteral("L-CMP"));
    m.add(QStringLiteral("pnlTipoServPagBB"), QStringLiteral("TabCreditoCCBB"), T::Painel);
    // FINALIDADE_DOC is carried by three BB groups: this one, rgTipoServicoDupBB and the one
    // tributo adds. They sit on different pages and have different names but share one column, so
    // the value chosen on one page is the value the others have to show.
    m.add(QStringLiteral("rgTipoServicoBB"), QStringLiteral("pnlTipoServPagBB"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Serviço"), QStringLiteral("L-BB-SERV"));
    m.add(QStringLiteral("rgTipoServicoDupBB"), QStringLiteral("TabDupBancariaBB"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Serviço"), QStringLiteral("L-TRIB"));
    m.add(QStringLiteral("ckPagFGTSBB"), QStringLiteral("TabDupBancariaBB"), T::Check, QStringLiteral("PAGAMENTO_FGTS"), QStringLiteral("Pagamento de FGTS"));
    m.add(QStringLiteral("rgTipoContribuinteBB"), QStringLiteral("TabTributoBB"), T::Radio, QStringLiteral("TIPO_CONTRIBUINTE"), QStringLiteral("Tipo Contribuinte"), QStringLiteral("L-CTR1"));
    m.tributo(QStringLiteral("TabTributoBB"), QStringLiteral("BB"), todos);
    // Santander
    m.favorecido(QStringLiteral("TabSantander"), QStringLiteral("Santander"));
    m.add(QStringLiteral("pnlObservacao"), QStringLiteral("TabSantander"), T::Painel, {}, QStringLiteral("Observação"));
    m.add(QStringLiteral("dbmObservacaoPagfor"), QStringLiteral("pnlObservacao"), T::Memo, QStringLiteral("OBSERVACAO_PAGFOR"));
    m.conta(QStringLiteral("TabCreditoCCSantander"), QStringLiteral("Santander"), QStringLiteral("dbeCodBancoFornSantander"), QStringLiteral("psqBancoSantander1"));
    m.add(QStringLiteral("pnlTipoContaSantander"), QStringLiteral("TabCreditoCCSantander"), T::Painel);
    m.add(QStringLiteral("rgTipoContaSantander"), QStringLiteral("pnlTipoContaSantander"), T::Radio, QStringLiteral("TIPO_CONTA"), QStringLiteral("Tipo da Conta"), QStringLiteral("L-SANT-CONTA"));
    m.add(QStringLiteral("pnlCamaraCompensacaoSantander"), QStringLiteral("TabCreditoCCSantander"), T::Painel);
    m.add(QStringLiteral("rgCamaraCompensacaoSantander"), QStringLiteral("pnlCamaraCompensacaoSantander"), T::Radio, QStringLiteral("CODIGO_COMPENSACAO"), QStringLiteral("Câmara de Compensação"), QStringLiteral("L-SANT-CMP"));
    m.add(QStringLiteral("pnlTipoServicoSantander"), QStringLiteral("TabCreditoCCSantander"), T::Painel);
    m.add(QStringLiteral("rgTipoServicoSantander"), QStringLiteral("pnlTipoServicoSantander"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Serviço / Tipo do Pagamento"), QStringLiteral("L-SANT"));
    m.add(QStringLiteral("rgTipoServicoDupSantander"), QStringLiteral("TabDupBancariaSantander"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Serviço"), QStringLiteral("L-SANT"));
    m.add(QStringLiteral("rgTipoContribuinteSantander"), QStringLiteral("TabTributoSantander"), T::Radio, QStringLiteral("TIPO_CONTRIBUINTE"), QStringLiteral("Tipo Contribuinte"), QStringLiteral("L-CTR2"));
    // Added apart from tributo, whose list for this bank has no pnlNumReferencia. It carries the
    // same column as the pnlDividaAtivaTributoSantander panel on this page, so both work on one
    // value.
    m.campo(QStringLiteral("dbeReferenciaTributoSantander"), QStringLiteral("TabTributoSantander"), QStringLiteral("NUMERO_REFERENCIA_TRIBUTO"), QStringLiteral("Nº Referência"));
    m.tributo(QStringLiteral("TabTributoSantander"), QStringLiteral("Santander"), todos);
    // The contributor type appears on two Santander pages with the same column but different
    // lists: L-CTR2 on the tax page and L-CTR1 here.
    m.add(QStringLiteral("rgTipoContribuinteIpvaSantander"), QStringLiteral("TabIpvaSantander"), T::Radio, QStringLiteral("TIPO_CONTRIBUINTE"), QStringLiteral("Tipo Contribuinte"), QStringLiteral("L-CTR1"));
    // Itaú: favoured party, payer and drawer
    m.favorecido(QStringLiteral("TabItau"), QStringLiteral("Itau"));
    // One panel holds both payer and drawer, so showing or hiding it affects the two together.
    // Their columns are separate, ending in PAGADOR and SACADOR, and none of them is shared with
    // the favoured party's panel.
    m.add(QStringLiteral("pnlPagadorItau"), QStringLiteral("TabItau"), T::Painel, {}, QStringLiteral("Pagador / Sacador"));
    m.add(QStringLiteral("dbeRazaoPagadorItau"), QStringLiteral("pnlPagadorItau"), T::Edit, QStringLiteral("RAZAO_SOCIAL_PAGADOR"));
    m.add(QStringLiteral("rgTipoPessoaPagadorItau"), QStringLiteral("pnlPagadorItau"), T::Radio, QStringLiteral("TIPO_PESSOA_PAGADOR"), QStringLiteral("Tipo Pessoa"), QStringLiteral("L-PES"));
    m.add(QStringLiteral("dbeCnpjPagadorItau"), QStringLiteral("pnlPagadorItau"), T::Edit, QStringLiteral("CNPJ_CPF_PAGADOR"));
    m.add(QStringLiteral("dbeRazaoSacadorItau"), QStringLiteral("pnlPagadorItau"), T::Edit, QStringLiteral("RAZAO_SOCIAL_SACADOR"));
    m.add(QStringLiteral("rgTipoPessoaSacadorItau"), QStringLiteral("pnlPagadorItau"), T::Radio, QStringLiteral("TIPO_PESSOA_SACADOR"), QStringLiteral("Tipo Pessoa"), QStringLiteral("L-PES"));
    m.add(QStringLiteral("dbeCnpjSacadorItau"), QStringLiteral("pnlPagadorItau"), T::Edit, QStringLiteral("CNPJ_CPF_SACADOR"));
    m.conta(QStringLiteral("TabCreditoCCItau"), QStringLiteral("Itau"), QStringLiteral("dbeCodBancoFornItau"), QStringLiteral("psqBancoItau1"));
    m.add(QStringLiteral("rgTipoServicoItau"), QStringLiteral("TabCreditoCCItau"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Serviço"), QStringLiteral("L-ITAU"));
    m.add(QStringLiteral("rgTipoServicoDupItau"), QStringLiteral("TabDupBancariaItau"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Serviço"), QStringLiteral("L-DUP"));
    m.add(QStringLiteral("rgTipoContribuinteItau"), QStringLiteral("TabTributoItau"), T::Radio, QStringLiteral("TIPO_CONTRIBUINTE"), QStringLiteral("Tipo Contribuinte"), QStringLiteral("L-CTR2"));
    m.tributo(QStringLiteral("TabTributoItau"), QStringLiteral("Itau"), itau);
    // Shares NUMERO_PARCELA_NOTIFICACAO with the pnlParcelaTributo panel that tributo adds to the
    // tax page: there it is typed into an edit, here it is picked from a list.
    m.add(QStringLiteral("rgParcelaIpvaItau"), QStringLiteral("TabIpvaItau"), T::Radio, QStringLiteral("NUMERO_PARCELA_NOTIFICACAO"), QStringLiteral("Parcela"), QStringLiteral("L-PARC-DPVAT"));
    m.add(QStringLiteral("cxDBRG_itau_pix"), QStringLiteral("tbPIX"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Pagamento"), QStringLiteral("L-ITAU"));
    m.add(QStringLiteral("rgTipoContaPixItau"), QStringLiteral("tbPIX"), T::Radio, QStringLiteral("TIPO_CONTA"), QStringLiteral("Tipo Conta"), QStringLiteral("L-PIXC"));
    // No list key is given for the key type, unlike the two groups above it, so the record itself
    // does not say where its items come from. The same holds for the key-type groups of Bradesco,
    // Banrisul and Sofisa.
    m.add(QStringLiteral("cxDBRG_tipo_chave_pix_itau"), QStringLiteral("tbPIX"), T::Radio, QStringLiteral("TIPO_CHAVE"), QStringLiteral("Tipo Chave"));
    m.add(QStringLiteral("DBM_chave_pix_itau"), QStringLiteral("tbPIX"), T::Memo, QStringLiteral("CHAVE_PIX"));
    m.add(QStringLiteral("DBM_pix_qrcode_itau"), QStringLiteral("tbPIX"), T::Memo, QStringLiteral("PIX_QRCODE"));
    // Bradesco CNAB 240
    m.favorecido(QStringLiteral("TabBradescoCNAB240"), QStringLiteral("Bradesco"));
    // The search button is psqBancoBradesco, without the 1 that closes the name for BB, Santander,
    // Itau, Real, Unb and Ctb.
    m.conta(QStringLiteral("TabCreditoCCBradesco"), QStringLiteral("Bradesco"), QStringLiteral("dbeCodBancoFornBradesco"), QStringLiteral("psqBancoBradesco"));
    m.add(QStringLiteral("rgTipoServicoBradesco"), QStringLiteral("TabCreditoCCBradesco"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Serviço"), QStringLiteral("L-SERV"));
    m.add(QStringLiteral("rgTipoServicoDupBradesco"), QStringLiteral("TabDupBancariaBradesco"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Serviço"), QStringLiteral("L-DUP"));
    m.add(QStringLiteral("rgTipoContribuinteBradesco"), QStringLiteral("TabTributoBradesco"), T::Radio, QStringLiteral("TIPO_CONTRIBUINTE"), QStringLiteral("Tipo Contribuinte"), QStringLiteral("L-CTR1"));
    m.tributo(QStringLiteral("TabTributoBradesco"), QStringLiteral("Bradesco"), itau);
    m.add(QStringLiteral("rgParcelaIpvaBradesco"), QStringLiteral("TabIpvaBradeco"), T::Radio, QStringLiteral("NUMERO_PARCELA_NOTIFICACAO"), QStringLiteral("Parcela"), QStringLiteral("L-PARC-DPVAT"));
    // The PIX page reuses FINALIDADE_DOC and the list L-SERV from the credit page's
    // rgTipoServicoBradesco, so both groups offer the same list for the same column.
    m.add(QStringLiteral("cxDBRG_tipo_do_pagamento"), QStringLiteral("TabPix"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Pagamento"), QStringLiteral("L-SERV"));
    m.add(QStringLiteral("rgTipoContaPixBradesco"), QStringLiteral("TabPix"), T::Radio, QStringLiteral("TIPO_CONTA"), QStringLiteral("Tipo Conta"), QStringLiteral("L-PIXC"));
    m.add(QStringLiteral("cxDBRG_tipo_chave_pix"), QStringLiteral("TabPix"), T::Radio, QStringLiteral("TIPO_CHAVE"), QStringLiteral("Tipo Chave"));
    m.add(QStringLiteral("DBM_chave_pix"), QStringLiteral("TabPix"), T::Memo, QStringLiteral("CHAVE_PIX"));
    m.add(QStringLiteral("DBM_pix_qrcode"), QStringLiteral("TabPix"), T::Memo, QStringLiteral("PIX_QRCODE"));
    // Banco Real
    m.favorecido(QStringLiteral("TabReal"), QStringLiteral("Real"));
    m.conta(QStringLiteral("TabCreditoCCReal"), QStringLiteral("Real"), QStringLiteral("dbeCodBancoFornReal"), QStringLiteral("psqBancoReal1"));
    m.add(QStringLiteral("rgCamaraCompensacaoReal"), QStringLiteral("TabCreditoCCReal"), T::Radio, QStringLiteral("CODIGO_COMPENSACAO"), QStringLiteral("Câmara de Compensação"), QStringLiteral("L-CMP"));
    m.add(QStringLiteral("rgTipoServicoReal"), QStringLiteral("TabCreditoCCReal"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Serviço"), QStringLiteral("L-REAL-SERV"));
    m.add(QStringLiteral("rgTipoServicoDupReal"), QStringLiteral("TabDupBancariaReal"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Serviço"), QStringLiteral("L-TRIB"));
    m.add(QStringLiteral("ckPagFGTSReal"), QStringLiteral("TabDupBancariaReal"), T::Check, QStringLiteral("PAGAMENTO_FGTS"), QStringLiteral("Pagamento de FGTS"));
    m.add(QStringLiteral("rgTipoContribuinteReal"), QStringLiteral("TabTributoReal"), T::Radio, QStringLiteral("TIPO_CONTRIBUINTE"), QStringLiteral("Tipo Contribuinte"), QStringLiteral("L-CTR1"));
    // The edit has no Real suffix, and campo therefore names its label lblReferenciaTributo.
    // Santander and Unb have the same field with a suffix, so code that builds the name from the
    // suffix won't find this one.
    m.campo(QStringLiteral("dbeReferenciaTributo"), QStringLiteral("TabTributoReal"), QStringLiteral("NUMERO_REFERENCIA_TRIBUTO"), QStringLiteral("Nº Referência"));
    m.tributo(QStringLiteral("TabTributoReal"), QStringLiteral("Real"), todos);
    m.add(QStringLiteral("pnlParcelaIpvaReal"), QStringLiteral("TabIpvaReal"), T::Painel);
    // Takes the list L-PARC, where Itau and Bradesco use L-PARC-DPVAT for the same column, and
    // sits in a panel of its own instead of directly on the page.
    m.add(QStringLiteral("rgParcelaIpvaReal"), QStringLiteral("pnlParcelaIpvaReal"), T::Radio, QStringLiteral("NUMERO_PARCELA_NOTIFICACAO"), QStringLiteral("Parcela"), QStringLiteral("L-PARC"));
    // Unibanco
    m.favorecido(QStringLiteral("TabUnibanco"), QStringLiteral("Unb"));
    m.conta(QStringLiteral("TabCreditoCCUnb"), QStringLiteral("Unb"), QStringLiteral("dbeCodBancoFornUnb"), QStringLiteral("psqBancoUnb1"));
    m.add(QStringLiteral("rgCamaraCompensacaoUnb"), QStringLiteral("TabCreditoCCUnb"), T::Radio, QStringLiteral("CODIGO_COMPENSACAO"), QStringLiteral("Câmara de Compensação"), QStringLiteral("L-UNB-CMP"));
    m.add(QStringLiteral("rgTipoServicoUnb"), QStringLiteral("TabCreditoCCUnb"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Serviço"), QStringLiteral("L-UNB-SERV"));
    m.add(QStringLiteral("rgTipoContribuinteUnb"), QStringLiteral("TabTributoUnb"), T::Radio, QStringLiteral("TIPO_CONTRIBUINTE"), QStringLiteral("Tipo Contribuinte"), QStringLiteral("L-CTR2"));
    m.add(QStringLiteral("pnlTipoDocumentoTribUnb"), QStringLiteral("TabTributoUnb"), T::Painel);
    // The only control this function places in the panel is a search button; it has no column, so
    // whatever it finds has to be stored by the code that handles the click.
    m.add(QStringLiteral("psqCodPagGPSUnb"), QStringLiteral("pnlTipoDocumentoTribUnb"), T::Botao, {}, QStringLiteral("Pesquisa Código GPS"));
    m.campo(QStringLiteral("dbeReferenciaTributoUnb"), QStringLiteral("TabTributoUnb"), QStringLiteral("NUMERO_REFERENCIA_TRIBUTO"), QStringLiteral("Nº Referência"));
    m.tributo(QStringLiteral("TabTributoUnb"), QStringLiteral("Unb"), todos);
    // CitiBank
    m.favorecido(QStringLiteral("TabCitibank"), QStringLiteral("Ctb"));
    // Ctb gets the favoured party, the account block and the branch panel below. This block adds
    // no tax panels, so neither of the two panel lists applies to it.
    m.conta(QStringLiteral("TabCreditoCCCtb"), QStringLiteral("Ctb"), QStringLiteral("dbeCodBancoFornCtb"), QStringLiteral("psqBancoCtb1"));
    m.add(QStringLiteral("pnlFilialCCCtb"), QStringLiteral("TabCreditoCCCtb"), T::Painel, {}, QStringLiteral("Filial"));
    m.add(QStringLiteral("dbeFilialCitiBank"), QStringLiteral("pnlFilialCCCtb"), T::Edit, QStringLiteral("CODIGO_FILIAL"));
    // Bradesco Pagfor
    m.add(QStringLiteral("rgTipoContaPagfor"), QStringLiteral("TabSheet_cc"), T::Radio, QStringLiteral("TIPO_CONTA"), QStringLiteral("Tipo Conta"), QStringLiteral("L-CC12"));
    m.add(QStringLiteral("rgTipoDocumentoPagfor"), QStringLiteral("TabSheet_cc"), T::Radio, QStringLiteral("TIPO_DOCUMENTO"), QStringLiteral("Tipo de Documento"), QStringLiteral("L-DOCP"));
    // Carries CAMPO_LIVRE, which the DDA panel also exposes as dbeDDA_CAMPO_LIVRE. A value set
    // through one control is therefore the value seen in the other.
    m.add(QStringLiteral("rgTipoDocTedPagfor"), QStringLiteral("TabSheet_doc"), T::Radio, QStringLiteral("CAMPO_LIVRE"), QStringLiteral("Tipo DOC/TED"), QStringLiteral("L-PAGFOR-DOCTED"));
    m.add(QStringLiteral("DBEdit19"), QStringLiteral("TabSheet_cc"), T::Edit, QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    m.add(QStringLiteral("Panel14"), QStringLiteral("TabDDA"), T::Painel, {}, QStringLiteral("Dados DDA"));
    m.add(QStringLiteral("rgTipoContaDDA"), QStringLiteral("TabDDA"), T::Radio, QStringLiteral("TIPO_CONTA"), QStringLiteral("Tipo Conta"), QStringLiteral("L-CC12"));
    // The column name doubles as the end of the control name: MOEDA gives dbeDDA_MOEDA with column
    // MOEDA. Adding a column to this list is enough to get its edit; no label is added with it.
    for (const char* c : {"MOEDA", "CAMPO_LIVRE", "DIGITO_CODIGO_BARRA", "RECONHECIMENTO_DIVIDA", "CODIGO_MOTIVO_ALEGACAO"})
        m.add(QStringLiteral("dbeDDA_") + QLatin1String(c), QStringLiteral("Panel14"), T::Edit, QLatin1String(c));
    m.add(QStringLiteral("dbeInstrucaoPagfor"), QStringLiteral("TabSheet_cc"), T::Edit, QStringLiteral("INSTRUCAO"));
    m.add(QStringLiteral("lblTipoDocumentoPagfor"), QStringLiteral("TabSheet_cc"), T::Rotulo, {}, QStringLiteral("Tipo de Documento"));
    // The same column is offered on both the account page and the DOC page, so the names end in CC
    // and DOC to stay distinct while the stored value is one.
    m.campo(QStringLiteral("dbeHoraConsultaSaldoCC"), QStringLiteral("TabSheet_cc"), QStringLiteral("HORA_CONSULTA_SALDO"), QStringLiteral("Hora Consulta Saldo"));
    m.campo(QStringLiteral("dbeHoraConsultaSaldoDOC"), QStringLiteral("TabSheet_doc"), QStringLiteral("HORA_CONSULTA_SALDO"), QStringLiteral("Hora Consulta Saldo"));
    // This group and the next share page, column and caption and differ only by the final D of the
    // name. Neither has a list key, so code that fills or shows them has to address each by its
    // name.
    m.add(QStringLiteral("rgFinalidadeDocPagfor"), QStringLiteral("TabSheet_doc"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Finalidade"));
    m.add(QStringLiteral("rgFinalidadeDocPagforD"), QStringLiteral("TabSheet_doc"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Finalidade"));
    m.campo(QStringLiteral("dbeValorPagfor"), QStringLiteral("TabBradesco"), QStringLiteral("VALOR"), QStringLiteral("Valor"));
    // HSBC
    m.add(QStringLiteral("rgTipoServicoHSBC"), QStringLiteral("TabSheet1"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Serviço"));
    // TabSheet1 takes the common account block with the form's own names for the bank edit and
    // button; the agency, account and digit fields still end in HSBC.
    m.conta(QStringLiteral("TabSheet1"), QStringLiteral("HSBC"), QStringLiteral("DBEdit6"), QStringLiteral("SpeedButton8"));
    m.campo(QStringLiteral("dbeValorHSBC"), QStringLiteral("TabHSBC"), QStringLiteral("VALOR"), QStringLiteral("Valor"));
    // The same set of four as tributo's payment-code panel, written out because the edit and the
    // button have fixed names that the suffix rule can't produce. They sit directly on the page,
    // with no panel around them.
    m.add(QStringLiteral("lblCodigoPagamentoHSBC"), QStringLiteral("TabSheet1"), T::Rotulo, {}, QStringLiteral("Código Pagamento"));
    m.add(QStringLiteral("DBEdit11"), QStringLiteral("TabSheet1"), T::Edit, QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"));
    m.add(QStringLiteral("dbtDescricaoPagamentoHSBC"), QStringLiteral("TabSheet1"), T::Rotulo);
    m.add(QStringLiteral("SpeedButton9"), QStringLiteral("TabSheet1"), T::Botao, {}, QStringLiteral("Pesquisa"));
    // A second edit for the supplier's bank, on TabSheet2; it carries the same column as DBEdit6
    // on TabSheet1.
    m.add(QStringLiteral("DBEdit13"), QStringLiteral("TabSheet2"), T::Edit, QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    m.add(QStringLiteral("rgCamaraCompensacaoHSBC"), QStringLiteral("TabSheet1"), T::Radio, QStringLiteral("CODIGO_COMPENSACAO"), QStringLiteral("Câmara de Compensação"), QStringLiteral("L-CMP"));
    m.add(QStringLiteral("rgTipoContaHSBC"), QStringLiteral("TabSheet1"), T::Radio, QStringLiteral("TIPO_CONTA"), QStringLiteral("Tipo Conta"), QStringLiteral("L-CC12"));
    // the list-driven banks: favoured party and chamber groups
    for (const auto& [aba, painel, camara, lista] : std::vector<std::tuple<const char*, const char*, const char*, const char*>>{
             {"tabBanrisul", "PnlBanrisulFavorecido", "rgpBanrisulCamaraCompensacao", "L-BANRISUL-CMP"},
             {"tabSafra", "PnlSafraFavorecido", "rgpSafraCamaraCompensacao", "L-SAFRA-CMP"},
             {"tabSofisa", "pnlSofisaFavorecido", "rgpSofisaCamaraCompensacao", "L-CMP"},
             {"TbSSicoob", "PnlFavorecidoCPF_CNPJSicoob", "rgpSicoobCamaraCompensacao", "L-CMP"}}) {
        // The panel's name is the stem for the controls inside it: PnlSafraFavorecido gives
        // PnlSafraFavorecido_Tipo and PnlSafraFavorecido_Documento. Renaming a panel in the table
        // above renames these as well.
        const QString a = QLatin1String(aba);
        m.add(QLatin1String(painel), a, T::Painel, {}, QStringLiteral("Favorecido"));
        m.add(QLatin1String(painel) + QStringLiteral("_Tipo"), QLatin1String(painel), T::Radio, QStringLiteral("TIPO_PESSOA_FAVORECIDO"),
              QStringLiteral("Tipo Pessoa"), QStringLiteral("L-PES"));
        // the favoured party's name: edtSofisaFavorecido, edtBanrisulFavorecido, edtSafraFavorecido
        const QString nome = a == QLatin1String("TbSSicoob") ? QLatin1String(painel) + QStringLiteral("_Nome")
                                                            : QStringLiteral("edt") + a.mid(3) + QStringLiteral("Favorecido");
        // For tabSofisa, mid(3) leaves Sofisa and the name becomes edtSofisaFavorecido. Sicoob is
        // the exception and builds on its panel: PnlFavorecidoCPF_CNPJSicoob_Nome.
        m.add(nome, QLatin1String(painel), T::Edit, QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"));
        m.add(QLatin1String(painel) + QStringLiteral("_Documento"), QLatin1String(painel), T::Edit, QStringLiteral("CNPJ_CPF_FAVORECIDO"));
        // The chamber group goes on the first inner page that bancosAbas gives for this tab, so
        // the order of the pages in that table decides where it appears. Each matching entry needs
        // at least one inner page, because front() on an empty container is undefined. With no
        // matching entry credito stays empty and the group is recorded with an empty parent.
        QString credito;
        for (const BancoAba& b : bancosAbas())
            if (a == QLatin1String(b.aba))
                credito = QLatin1String(b.paginasInternas.front());
        m.add(QLatin1String(camara), credito, T::Radio, QStringLiteral("CODIGO_COMPENSACAO"), QStringLiteral("Câmara de Compensação"), QLatin1String(lista));
    }
    m.add(QStringLiteral("pnlSafraCamaraCompensacao"), QStringLiteral("tabSafraCredito"), T::Painel);
    for (const char* p : {"Banrisul", "Safra"}) {
        // The page name is put together from the bank's: Safra gives tabSafraCredito. These fields
        // are written out instead of going through conta, because their names carry the bank in
        // the middle, as in edtSafraAgencia, and they have no labels here.
        const QString b = QLatin1String(p), credito = QStringLiteral("tab") + b + QStringLiteral("Credito");
        m.add(QStringLiteral("edt") + b + QStringLiteral("BancoFornecedor"), credito, T::Edit, QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
        m.add(QStringLiteral("btn") + b + QStringLiteral("BancoFornecedor"), credito, T::Botao, {}, QStringLiteral("Pesquisa Banco"));
        m.add(QStringLiteral("edt") + b + QStringLiteral("Agencia"), credito, T::Edit, QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"));
        // Only Banrisul has check-digit edits, one after the branch and one after the account.
        // Safra gets neither, so code that walks both banks can't count on a digit field being
        // there.
        if (b == QLatin1String("Banrisul"))
            m.add(QStringLiteral("edtBanrisulDigitoAgencia"), credito, T::Edit, QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"));
        m.add(QStringLiteral("edt") + b + QStringLiteral("Conta"), credito, T::Edit, QStringLiteral("CONTA_CORRENTE_FORNECEDOR"));
        if (b == QLatin1String("Banrisul"))
            m.add(QStringLiteral("edtBanrisulDigitoConta"), credito, T::Edit, QStringLiteral("DIGITO_CONTA_FORNECEDOR"));
    }
    // Distinct from PnlFavorecidoCPF_CNPJSicoob, which the loop over the four tabs added and which
    // holds the name and document. This one receives no children in this function.
    m.add(QStringLiteral("PnlFavorecidoSicoob"), QStringLiteral("TbSSicoob"), T::Painel);
    m.add(QStringLiteral("pnlBanrisulPix"), QStringLiteral("tabBanrisulCredito"), T::Painel, {}, QStringLiteral("PIX"));
    m.add(QStringLiteral("rgpBanrisulTipoChave"), QStringLiteral("pnlBanrisulPix"), T::Radio, QStringLiteral("TIPO_CHAVE"), QStringLiteral("Tipo Chave"));
    m.add(QStringLiteral("rgpBanrisulTipoConta"), QStringLiteral("pnlBanrisulPix"), T::Radio, QStringLiteral("TIPO_CONTA"), QStringLiteral("Tipo Conta"), QStringLiteral("L-PIXC"));
    m.add(QStringLiteral("edtBanrisulChavePix"), QStringLiteral("pnlBanrisulPix"), T::Edit, QStringLiteral("CHAVE_PIX"));
    for (const auto& [prefixo, tributo] : std::vector<std::pair<const char*, const char*>>{
             {"Banrisul", "tabBanrisulTributo"}, {"Sofisa", "tabSofisaTributo"}, {"Sicoob", "TbSTributoSicoob"}}) {
        // The control names are built from the bank's name and the page name is given separately,
        // since Sicoob's page is TbSTributoSicoob and does not follow the pattern of
        // tabBanrisulTributo.
        const QString p = QLatin1String(prefixo), t = QLatin1String(tributo);
        m.campo(QStringLiteral("edt") + p + QStringLiteral("Exercicio"), t, QStringLiteral("EXERCICIO"), QStringLiteral("Exercício"));
        m.campo(QStringLiteral("edt") + p + QStringLiteral("Referencia"), t, QStringLiteral("NUMERO_REFERENCIA_TRIBUTO"), QStringLiteral("Nº Referência (Tributo)"));
        // The names of the payment-code edit and its button come from the table behind
        // campoParametroInssDaPagina and are not spelt here, so this list agrees with other code
        // that uses that table. Each page in this loop needs an entry there, because the result is
        // dereferenced right below.
        const CampoParametroInss* codigo = campoParametroInssDaPagina(t);
        m.add(QStringLiteral("lbl") + p + QStringLiteral("CodigoPagamento"), t, T::Rotulo, {}, QStringLiteral("Código Pagamento"));
        m.add(QLatin1String(codigo->edit), t, T::Edit, QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"));
        m.add(QLatin1String(codigo->botao), t, T::Botao, {}, QStringLiteral("Pesquisa"));
        m.add(QStringLiteral("lbl") + p + QStringLiteral("DescricaoPagamento"), t, T::Rotulo);
        m.add(QStringLiteral("rgTipoContribuinte") + p, t, T::Radio, QStringLiteral("TIPO_CONTRIBUINTE"), QStringLiteral("Tipo Contribuinte"), QStringLiteral("L-CTR2"));
    }
    // the look-up boxes of the bank lists: the release-form chooser on the tab, the purposes on the pages
    for (const auto& [aba, chooser, credito, titulo, tributo] : std::vector<std::tuple<const char*, const char*, const char*, const char*, const char*>>{
             {"tabBanrisul", "cmbBanrisulModalidade", "tabBanrisulCredito", "tabBanrisulTitulos", "tabBanrisulTributo"},
             {"tabSafra", "cmbSafraModalidade", nullptr, nullptr, nullptr},
             {"tabSofisa", "cmbSofisaModalidade", "tabSofisaCredito", "tabSofisaTitulos", "tabSofisaTributo"},
             {"TbSSicoob", "DBLkC_ModalidadeSicoob", "TbSCreditoSicoob", "TbSTitulosSicoob", "TbSTributoSicoob"}}) {
        // The chooser is the one control of this loop that sits on the bank's tab; the purposes go
        // on its inner pages. It is added before the test below, so Safra, which has no pages in
        // the table, still gets it.
        m.add(QLatin1String(chooser), QLatin1String(aba), T::Lista, QStringLiteral("MODALIDADE_PAGAMENTO"), QStringLiteral("Forma de Lançamento"),
              QStringLiteral("Q_ModalidadePagFor"));
        // The null page marks a bank with only a chooser. Leaving here also keeps the null titulo
        // and tributo of that row from being used as names.
        if (!credito)
            continue;
        // The ending of the five names below is cut from the chooser's name: cmbBanrisulModalidade
        // loses cmb and Modalidade, which leaves Banrisul and gives
        // lkpFinalidadeDocCreditoBanrisul. Renaming a chooser therefore renames its five look-up
        // boxes too.
        const QString banco = QString::fromLatin1(chooser).mid(3).remove(QStringLiteral("Modalidade")).remove(QStringLiteral("_"));
        m.add(QStringLiteral("lkpFinalidadeDocCredito") + banco, QLatin1String(credito), T::Lista, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Finalidade"), QStringLiteral("Q_FinalidadeDocPagto"));
        m.add(QStringLiteral("lkpCompTipoServico") + banco, QLatin1String(credito), T::Lista, QStringLiteral("COMP_TIPO_SERVICO"), QStringLiteral("Complemento"), QStringLiteral("Q_CompTipoServicoPagto"));
        m.add(QStringLiteral("lkpFinalidadeTed") + banco, QLatin1String(credito), T::Lista, QStringLiteral("FINALIDADE_TED"), QStringLiteral("Finalidade TED"), QStringLiteral("Q_FinalidadeTedPagto"));
        // The purpose is offered on the credit, title and tax pages from the same query and into
        // the same column, so the three boxes show one value. The complement and the TED purpose
        // exist only on the credit page.
        m.add(QStringLiteral("lkpFinalidadeDocTitulo") + banco, QLatin1String(titulo), T::Lista, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Finalidade"), QStringLiteral("Q_FinalidadeDocPagto"));
        m.add(QStringLiteral("lkpFinalidadeDocTributo") + banco, QLatin1String(tributo), T::Lista, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Finalidade"), QStringLiteral("Q_FinalidadeDocPagto"));
    }
    m.add(QStringLiteral("rgpSofisaTipoChave"), QStringLiteral("tabSofisaPix"), T::Radio, QStringLiteral("TIPO_CHAVE"), QStringLiteral("Tipo Chave"));
    m.add(QStringLiteral("edtSofisaChavePix"), QStringLiteral("tabSofisaPix"), T::Edit, QStringLiteral("CHAVE_PIX"));
    m.add(QStringLiteral("edtSofisaPixQrCode"), QStringLiteral("tabSofisaPix"), T::Memo, QStringLiteral("PIX_QRCODE"));
    // Shares FINALIDADE_DOC with Sofisa's three purpose boxes from the loop above, but takes its
    // items from a fixed list and not from a query.
    m.add(QStringLiteral("rgpSofisaFinalidadePix"), QStringLiteral("tabSofisaPix"), T::Radio, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("Tipo do Serviço"), QStringLiteral("L-SERV"));
    m.add(QStringLiteral("rgTipoContaPixSofisa"), QStringLiteral("tabSofisaPix"), T::Radio, QStringLiteral("TIPO_CONTA"), QStringLiteral("Tipo Conta"), QStringLiteral("L-PIXC"));
    // The choices are given in place, separated by a bar, where radio groups pass a list key.
    // Their order is part of the meaning for any code that works by index: Código de Barra is 0
    // and Linha Digitável is 1.
    const QString leiautes = QStringLiteral("Código de Barra|Linha Digitável");
    // The slip entries of the collection pages and their layout groups.
    for (const EntradaBoletoBanco& e : entradasBoletoBanco()) {
        // Neither the layout group nor the entry has a column, so these records don't say where
        // the typed slip code is stored; the code that handles the entry has to do that.
        m.add(QLatin1String(e.grupoLeiaute), QLatin1String(e.pagina), T::Escolha, {}, QStringLiteral(" Tipo Lay-Out "), leiautes);
        m.add(QLatin1String(e.entrada), QLatin1String(e.pagina), T::Entrada);
    }
    m.add(QStringLiteral("lb_Linha_Barra"), QStringLiteral("TabSheet_terceiro"), T::Rotulo, {}, QStringLiteral("Código de Barra"));
    // The account-and-tax pages: the layout, the collection code, its four blocks, due date and amount.
    for (const PaginaTributoBanco& p : paginasTributoBanco()) {
        // These edits do carry columns, unlike the slip entries above. The control names differ by
        // page but the columns are the same on each, so all the tax pages work on one set of slip
        // values for the record.
        const QString pagina = QLatin1String(p.pagina);
        m.add(QLatin1String(p.grupoLeiaute), pagina, T::Escolha, {}, QStringLiteral(" Tipo Lay-Out "), leiautes);
        m.add(QLatin1String(p.codigoBarra), pagina, T::Edit, QStringLiteral("CODIGO_BARRA_BOLETO"));
        // The blocks count from 0 in the table and from 1 in the columns: blocos[0] goes to
        // LINHA_DIGITAVEL_BLOCO1 and blocos[3] to LINHA_DIGITAVEL_BLOCO4. Each row has to supply
        // all four names.
        for (int i = 0; i < 4; ++i)
            m.add(QLatin1String(p.blocos[i]), pagina, T::Edit, QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(i + 1));
        m.add(QLatin1String(p.vencimento), pagina, T::Edit, QStringLiteral("DATA_VENCIMENTO_BOLETO"));
        m.add(QLatin1String(p.valor), pagina, T::Edit, QStringLiteral("VALOR"));
    }
    for (const BotaoLimpaCodBar& b : botoesLimpaCodBar())
        m.add(QLatin1String(b.botao), QLatin1String(b.pagina), T::Botao, {}, QStringLiteral("Limpar"));
    // Returning a member of a local object copies the vector instead of moving it. The cost arises
    // once, as the only call is in the initialiser below.
    return m.c;
}

} // namespace

// Gives the complete list, built on the first call and the same object on later ones. The
// reference stays valid until the program's static objects are destroyed, and callers can't change
// the list through it.
const std::vector<ControleAba>& controlesPaginasBanco()
{
    // A local static is initialised once, even if several threads arrive together. Since the list
    // is still being built inside the initialiser, neither of the functions called there may call
    // controlesPaginasBanco: entering the initialisation again from within is undefined.
    static const std::vector<ControleAba> c = [] {
        std::vector<ControleAba> todos = monta();
        // Both functions work on the same vector after monta has filled it, so they find its
        // records already in place, and the second also finds what the first one added.
        acrescentaControlesFormaLancamento(todos);
        acrescentaControlesCamposBanco(todos);
        return todos;
    }();
    return c;
}

} // namespace kavro::payables
