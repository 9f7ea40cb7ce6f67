// The save's header: the inbound invoice row, its animal purchase orders and its return reports with
// the return's financial rule.
#include "xmlimport/GravacaoImportacao.h"

#include "core/U_KAVRO_Sessao.h"
#include "inbound/nota/TravaChaveNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "xmlimport/ApoioRegrasItens.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/MotorImportacaoXml.h"
#include "xmlimport/ValoresGravacao.h"

namespace kavro::xmlimport {

namespace {

// Writes the invoice's header row, then ties the new invoice to its animal purchase orders and to
// its return reports. The header comes first because it draws the key in novaChave, which both
// linking steps bind. The mapped document, the screen values and the in-memory tables are all read
// from the shared motor_, and every query opens the same named connection. The linking steps do
// nothing when their flag is off or their table is empty. Their errors are raised again with a
// prefix, and undoing what was already written is left to the surrounding unit of work.
db::Database baseCabecalho() { return db::Database::named(QStringLiteral("Data_Base")); }

// Gives the parameter a type before clearing it, since a null has no value from which a type could
// be told. It also serves as the default for optional columns: bound null first, overwritten only
// when a value turns up.
void nuloCabecalho(db::Query& q, const char* nome, db::FieldType tipo)
{
    db::Param& p = q.paramByName(QLatin1String(nome));
    p.setDataType(tipo);
    p.clear();
}

// ID_CIDADE of an IBGE city code; null when empty or not registered (a code that is no number raises).
QVariant cidadeIbge(const QString& codigo)
{
    if (codigo.trimmed().isEmpty())
        return {};
    const double ibge = apoioitens::numeroItem(codigo);
    db::Query q(baseCabecalho());
    q.sql() << "SELECT ID_CIDADE FROM KAVRO_FIN.CIDADE WHERE CODIGO_MUNICIPIO_IBGE = :CODIGO_MUNICIPIO_IBGE";
    q.paramByName("CODIGO_MUNICIPIO_IBGE").setAsFloat(ibge);
    q.open();
    // An invalid QVariant means no city was found, while a registered row can still hold a null
    // column; that is why callers test both isValid and isNull.
    return q.eof() ? QVariant() : q.fieldByName(QStringLiteral("ID_CIDADE")).value();
}

// The match is exact and case-sensitive, and whatever is not listed, an empty text included,
// becomes "NF": "55" gives "NFe", "06" gives "NF". Only the ESPECIE column gets this result; the
// document model is looked up with the raw species.
QString especieNota(const QString& especie)
{
    if (especie == QLatin1String("55") || especie == QLatin1String("NFe"))
        return QStringLiteral("NFe");
    if (especie == QLatin1String("57") || especie == QLatin1String("CTe"))
        return QStringLiteral("CTe");
    return QStringLiteral("NF");
}

} // namespace

// Builds one insert and binds its parameters group by group, running it only at the very end, so
// an error raised while binding leaves no header row behind.
void GravacaoImportacao::gravaCabecalho()
{
    EstadoImportacao& e = motor_.estado;
    const TelaImportacao& t = motor_.tela;
    // This sorts the shared table itself, not a copy, so the new order outlives this method.
    motor_.tabelas.RxMemoryData.sortOnFields(QStringLiteral("ProdutoPara"));
    // The key is kept before the insert runs, so a nonzero novaChave shows only that a key was
    // drawn. Whether the invoice exists is told by notaGravada.
    novaChave = core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_NOTA_ENTRADA"));
    // The service value follows the category, or (second generation) the document's kind.
    const bool servico = motor_.geracao().servicoPeloTipoDocumento() ? cte() : e.vCategoriaServico != 0;

    db::Query q(baseCabecalho());
    // Columns and values pair by position, with literals mixed among the parameters, so a new
    // column must go at the same place in both lists. An imported header starts with CONFERIDA
    // 'N', SITUACAO 'A', ORIGEM 'M' and IMPORTADA 1. Its ICMS base, rate and value and its IPI
    // base and rate are fixed at 0; of the taxes, only VALOR_IPI and SUBSTITUICAO_ICMS are bound
    // from the document.
    q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA"
            << " (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_CLIENTE, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, DATA_EMISSAO,"
            << "  DATA_ENTRADA, DESPESAS_ACESSORIAS, VALOR_TOTAL, DESCONTOS, TOTAL_PRODUTOS, SENHA, CONFERIDA, BASE_ICMS, ALIQUOTA_ICMS,"
            << "  VALOR_ICMS, ISENTOS_ICMS, OUTRAS_ICMS, BASE_IPI, ALIQUOTA_IPI, VALOR_IPI, ISENTOS_IPI, OUTRAS_IPI, FRETE, SITUACAO,"
            << "  VALOR_TRANSFERIDO, SEQUENCIAL_CATEGORIA_ENTRADA, USUARIO, TIPO_FRETE, PESO_BRUTO, PESO_LIQUIDO, ESPECIE_VOLUMES,"
            << "  DATA_LIVRO, SUBSTITUICAO_ICMS, ORIGEM, UF, COMPLEMENTO, VALOR_SERVICO, IMPRESSAO_BASE_ICMS, PLACA_VEICULO, CODIGO_INDICE,"
            << "  NECESSITA_AJUSTE_MANUAL, CHAVE_ACESSO_NFE, UF_PLACA, ACERTO_PESSOA_JURIDICA, VALOR_IMPOSTO_IMPORTACAO,"
            << "  ID_MODELO_DOCUMENTO_EFD, SEQUENCIAL_CONDICAO_PAGAMENTO, IMPORTADA, CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO,"
            << "  ORIGEM_FRETE, DESTINO_FRETE, ID_MODALIDADE_TRANSPORTE, ID_CONTRATO, VENCIMENTO_PARCELA)"
            << " VALUES (:SEQUENCIAL_NOTA_ENTRADA, :CODIGO_FORNECEDOR, :CODIGO_CLIENTE, :CODIGO_EMPRESA, :NOTA_ENTRADA, :SERIE, :ESPECIE,"
            << "  :DATA_EMISSAO, :DATA_ENTRADA, :DESPESAS_ACESSORIAS, :VALOR_TOTAL, :DESCONTOS, :TOTAL_PRODUTOS, :SENHA, 'N', 0, 0,"
            << "  0, 0, 0, 0, 0, :VALOR_IPI, 0, 0, :FRETE, 'A',"
            << "  0, :SEQUENCIAL_CATEGORIA_ENTRADA, :USUARIO, :TIPO_FRETE, :PESO_BRUTO, :PESO_LIQUIDO, :ESPECIE_VOLUMES,"
            << "  :DATA_LIVRO, :SUBSTITUICAO_ICMS, 'M', :UF, 0, :VALOR_SERVICO, 0, :PLACA_VEICULO, 1,"
            << "  0, :CHAVE_ACESSO_NFE, :UF_PLACA, 0, 0,"
            << "  :ID_MODELO_DOCUMENTO_EFD, NULL, 1, :CODIGO_TIPO_LIGACAO, :CODIGO_GRUPO_TENSAO,"
            << "  :ORIGEM_FRETE, :DESTINO_FRETE, :ID_MODALIDADE_TRANSPORTE, :ID_CONTRATO, :VENCIMENTO_PARCELA)";

    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(novaChave);
    // Exactly one of the two parties is bound and the other is null: the supplier on an ordinary
    // entry, the customer on a return. On a return, codigoCliente_ must already be set when this
    // step starts.
    if (devolucao() == 0) {
        q.paramByName("CODIGO_FORNECEDOR").setAsFloat(e.codFornec);
        nuloCabecalho(q, "CODIGO_CLIENTE", db::FieldType::Float);
    } else {
        nuloCabecalho(q, "CODIGO_FORNECEDOR", db::FieldType::Float);
        q.paramByName("CODIGO_CLIENTE").setAsFloat(codigoCliente_);
    }
    q.paramByName("NOTA_ENTRADA").setAsFloat(apoioitens::numeroItem(e.NumeroNota));
    q.paramByName("SERIE").setAsString(e.Serie);

    // The document model of the species, and the electricity, gas and water bills' connection data.
    QString codigoModelo;
    {
        db::Query m(baseCabecalho());
        m.sql() << "SELECT ID_MODELO_DOCUMENTO_EFD, CODIGO FROM KAVRO_FIS.MODELO_DOCUMENTO_EFD WHERE CODIGO = :CODIGO";
        m.paramByName("CODIGO").setAsString(e.Especie);
        m.open();
        // A species missing from the register binds 0 here, not null, and leaves codigoModelo
        // empty, which also skips the connection lookup below.
        q.paramByName("ID_MODELO_DOCUMENTO_EFD").setAsFloat(m.eof() ? 0 : m.fieldByName(QStringLiteral("ID_MODELO_DOCUMENTO_EFD")).asFloat());
        codigoModelo = m.eof() ? QString() : m.fieldByName(QStringLiteral("CODIGO")).asString();
    }
    // Both start as null so that they are bound on every path, including a company without a
    // parameter row.
    nuloCabecalho(q, "CODIGO_TIPO_LIGACAO", db::FieldType::Float);
    nuloCabecalho(q, "CODIGO_GRUPO_TENSAO", db::FieldType::Float);
    if (codigoModelo == QLatin1String("06") || codigoModelo == QLatin1String("28") || codigoModelo == QLatin1String("29")) {
        db::Query p(baseCabecalho());
        p.sql() << "SELECT CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO FROM KAVRO_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
        p.paramByName("CODIGO_EMPRESA").setAsFloat(motor_.contexto.CodigoEmpresa);
        p.open();
        if (!p.eof()) {
            q.paramByName("CODIGO_TIPO_LIGACAO").setValue(p.fieldByName(QStringLiteral("CODIGO_TIPO_LIGACAO")).value());
            q.paramByName("CODIGO_GRUPO_TENSAO").setValue(p.fieldByName(QStringLiteral("CODIGO_GRUPO_TENSAO")).value());
        }
    }

    q.paramByName("ESPECIE").setAsString(especieNota(e.Especie));
    q.paramByName("DATA_EMISSAO").setAsDate(t.dataEmissao);
    q.paramByName("DATA_ENTRADA").setAsDateTime(QDateTime(t.dataEntrada, QTime(0, 0)));
    q.paramByName("SENHA").setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_SENHA_NOTA")));
    q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(motor_.SeqCategoriaEntrada.toDouble());
    q.paramByName("USUARIO").setAsString(core::usuarioAtual());

    // The contract and its instalment, null without an expense contract.
    nuloCabecalho(q, "ID_CONTRATO", db::FieldType::Float);
    nuloCabecalho(q, "VENCIMENTO_PARCELA", db::FieldType::Date);
    if (e.contrato_despesa == 1) {
        bool ok = false;
        // Contract text that is not a whole number is stored as 0, not null: " 45 " gives 45,
        // "12a" gives 0. An invalid due date, by contrast, leaves its column null.
        const int contrato = motor_.paineis().contrato.edtContrato.trimmed().toInt(&ok);
        q.paramByName("ID_CONTRATO").setAsFloat(ok ? contrato : 0);
        if (motor_.paineis().contrato.edtDataVencimento.isValid())
            q.paramByName("VENCIMENTO_PARCELA").setAsDate(motor_.paineis().contrato.edtDataVencimento);
    }

    // "C" stands for a CT-e or when no document is loaded. Otherwise only modFrete "0" keeps "C",
    // and any other content, such as "1" or "9", gives "F".
    QString tipoFrete = QStringLiteral("C");
    if (!cte() && motor_.documento())
        tipoFrete = textoEm(motor_.documento()->inf, "transp/modFrete") == QLatin1String("0") ? QStringLiteral("C") : QStringLiteral("F");
    q.paramByName("TIPO_FRETE").setAsString(tipoFrete);
    q.paramByName("DATA_LIVRO").setAsDate(t.dataEntrada);
    q.paramByName("UF").setAsString(e.UF);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(motor_.contexto.CodigoEmpresa);

    // The total is kept in a member as well, so that other steps can use the very number bound
    // here. Like the amounts below, it reads "1500.75" as 1500.75, and text that is no number is
    // stored as 0 without stopping the save.
    valorTotalCabecalho_ = numeroTextoXml(e.ValorTotal);
    q.paramByName("DESPESAS_ACESSORIAS").setAsFloat(numeroTextoXml(e.DespesasAcessorias));
    q.paramByName("VALOR_TOTAL").setAsFloat(valorTotalCabecalho_);
    q.paramByName("DESCONTOS").setAsFloat(numeroTextoXml(e.Descontos));
    // The products' total lands in one of two columns. With 800.00 of products, a service entry
    // stores TOTAL_PRODUTOS 0 and VALOR_SERVICO 800.00, and any other entry the reverse. A CT-e
    // treated as a service takes VALOR_SERVICO from its own service value instead.
    q.paramByName("TOTAL_PRODUTOS").setAsFloat(servico ? 0 : numeroTextoXml(e.TotalProdutos));
    q.paramByName("VALOR_IPI").setAsFloat(numeroTextoXml(e.ValorIPINota));
    q.paramByName("FRETE").setAsFloat(numeroTextoXml(e.ValorFrete));
    q.paramByName("PESO_BRUTO").setAsFloat(numeroTextoXml(e.PesoBruto));
    q.paramByName("PESO_LIQUIDO").setAsFloat(numeroTextoXml(e.PesoLiquido));
    q.paramByName("SUBSTITUICAO_ICMS").setAsFloat(numeroTextoXml(e.SubstituicaoICMS));
    q.paramByName("VALOR_SERVICO").setAsFloat(!servico ? 0 : numeroTextoXml(cte() ? e.valorServico : e.TotalProdutos));
    q.paramByName("ESPECIE_VOLUMES").setAsString(e.EspVol);
    q.paramByName("PLACA_VEICULO").setAsString(e.PlacaTransporte);
    // The prefix is removed from a copy, so the state keeps the key as it was read. The stripped
    // text is both stored in the column and handed to gravaComChaveUnica below; the two must stay
    // the same.
    QString chave = e.ChaveAcessoNFe;
    chave.remove(QStringLiteral("NFe"));
    q.paramByName("CHAVE_ACESSO_NFE").setAsString(chave);
    q.paramByName("UF_PLACA").setAsString(e.UFTransportadora);

    nuloCabecalho(q, "ORIGEM_FRETE", db::FieldType::Float);
    nuloCabecalho(q, "DESTINO_FRETE", db::FieldType::Float);
    // A blank or unregistered city code leaves the null bound above, so an unknown origin or
    // destination does not stop the save.
    if (const QVariant origem = cidadeIbge(e.cMunicipioOrigem); origem.isValid() && !origem.isNull())
        q.paramByName("ORIGEM_FRETE").setAsFloat(origem.toDouble());
    if (const QVariant destino = cidadeIbge(e.cMunicipioDestino); destino.isValid() && !destino.isNull())
        q.paramByName("DESTINO_FRETE").setAsFloat(destino.toDouble());
    if (e.vIdModalidadeTransporte >= 1)
        q.paramByName("ID_MODALIDADE_TRANSPORTE").setAsFloat(e.vIdModalidadeTransporte);
    else
        nuloCabecalho(q, "ID_MODALIDADE_TRANSPORTE", db::FieldType::Float);
    inbound::gravaComChaveUnica(chave, [&] { executaValoresConferidos(q, QStringLiteral("da nota")); });
}

// Inserts one link row per order in the table, each with a key of its own from the sequence. The
// header must have been written first, as every link carries novaChave.
void GravacaoImportacao::gravaOrdensAnimais()
{
    db::Query& ordens = motor_.tabelas.RxMemoryOcAnimais;
    if (motor_.estado.ordem_compra_animais != 1 || ordens.isEmpty())
        return;
    try {
        for (ordens.first(); !ordens.eof(); ordens.next()) {
            db::Query q(baseCabecalho());
            q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO (ID_NOTA_ENTRADA_ORD_COMP_GADO, SEQUENCIAL_NOTA_ENTRADA, ID_ORDEM_COMPRA_GADO)"
                    << " VALUES (:ID_NOTA_ENTRADA_ORD_COMP_GADO, :SEQUENCIAL_NOTA_ENTRADA, :ID_ORDEM_COMPRA_GADO)";
            q.paramByName("ID_NOTA_ENTRADA_ORD_COMP_GADO").setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_NOTA_ENTRADA_ORD_COMP_GADO")));
            q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(novaChave);
            q.paramByName("ID_ORDEM_COMPRA_GADO").setAsFloat(ordens.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).asFloat());
            q.execSql();
        }
    } catch (const Error& erro) {
        // The first failing order ends the loop. Links already inserted are not removed here; they
        // go with the rollback of the unit.
        throw Error(QStringLiteral(" - Operação não realizada! Problemas ao adicionar o Ordem de Compra de Animais!") + erro.message());
    }
}

// Points each listed report at the new invoice, then lets those links decide the return's
// financial rule. If anything fails, the current report is unlinked before the error goes on.
void GravacaoImportacao::gravaBoletins()
{
    db::Query& boletins = motor_.tabelas.RxMemoryBO;
    if (motor_.estado.solicita_boletim_ocorrencia != 1 || boletins.isEmpty())
        return;
    const auto& categoria = motor_.categoria().q_CategoriaEntrada();
    // Without a loaded category the reports are marked as well; only a category whose
    // IMPRIME_NOTA_DEVOLUCAO is not 0 leaves their NOTA_ENTRADA column alone.
    const bool marcaNota = !categoria || categoria->IMPRIME_NOTA_DEVOLUCAO == 0;
    // Acts on the row where the boletins cursor stands, so the caller must position it first.
    // Passing false reverses the link: the invoice key becomes null and the mark, where used, 0.
    // Reports whose OPERACAO is 'R' are left out, and so are those where it is null, since a
    // comparison with null is not true in SQL.
    auto vincula = [&](bool liga) {
        db::Query q(baseCabecalho());
        q.sql() << (marcaNota ? "UPDATE KAVRO_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA = :NOTA_ENTRADA"
                              : "UPDATE KAVRO_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")
                << " WHERE ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV AND OPERACAO <> 'R'";
        if (liga)
            q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(novaChave);
        else
            nuloCabecalho(q, "SEQUENCIAL_NOTA_ENTRADA", db::FieldType::Float);
        // The parameter exists only in the longer of the two statements, so it must be bound under
        // the same condition that chose the text.
        if (marcaNota)
            q.paramByName("NOTA_ENTRADA").setAsFloat(liga ? 1 : 0);
        q.paramByName("ID_BOLETIM_OCORRENCIA_DEV").setAsFloat(boletins.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).asFloat());
        q.execSql();
    };
    try {
        for (boletins.first(); !boletins.eof(); boletins.next())
            vincula(true);
        if (motor_.tela.paineis.GRB_RegraFinanceira) {
            // Enabled again before the check, so that a lock left by an earlier attempt does not
            // carry over.
            regraFinanceiraHabilitada = true;
            // Asked by the invoice's key, so it has to come after the loop has linked the reports.
            if (PaineisCategoria::existeBOPedidoCartao(novaChave)) {
                db::Query q(baseCabecalho());
                q.sql() << "UPDATE KAVRO_MAT.NOTA_ENTRADA SET REGRA_FINANCEIRA_DEVOLUCAO = 'R' WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
                q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(novaChave);
                q.execSql();
                // The panel gets the same 'R' as the header row, so screen and database agree
                // while the control is locked.
                motor_.paineis().contrato.regraFinanceira = QStringLiteral("R");
                regraFinanceiraHabilitada = false;
            }
        }
    } catch (const Error& erro) {
        // The unit rolls everything back; the report row in hand is unlinked first, as the rule asks.
        try {
            // A second failure here is swallowed so that the first error, the one that explains
            // the problem, is what reaches the caller.
            vincula(false);
        } catch (const Error&) {
        }
        throw Error(QStringLiteral(" - Operação não realizada! Problemas ao adicionar o B.O.!") + erro.message());
    }
}

} // namespace kavro::xmlimport
