// The slip e-mail: one notification a title, composed through the e-mail composer, which queues it
// for the database side to send.
#include "banking/boletos/U_EdocImpressaoBoleto.h"

#include "integrations/INotificacao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QColor>
#include <QFileInfo>

namespace kavro::banking::boletos {

namespace {

// Whether the title's company sends its slips by e-mail (ENVIAR_EMAIL_BOLETO 1).
bool empresaEnviaEmailBoleto(double titulo)
{
    db::Query q;
    // The inner join makes a company without a parameters row count the same as one with the flag
    // off: no row, hence False.
    q.sql() << "SELECT 1 ENVIA FROM KAVRO_FIN.TITULO_RECEBER T"
            << "  JOIN KAVRO_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA"
            << " WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"
            << "   AND P.ENVIAR_EMAIL_BOLETO = 1";
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setAsFloat(titulo);
    q.open();
    return !q.isEmpty();
}

// "number série series" of the title's authorised NF-e (its related note invoiced, "I"); empty parts when none.
QString nfeDoTituloEmail(double titulo)
{
    db::Query q;
    // Both states sit in the joins, so a note that is not invoiced, or whose NF-e is not
    // authorised, yields no row. With several notes only the first row is used.
    q.sql() << "SELECT NF.NUMERO_DOCUMENTO, NF.SERIE"
            << "  FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R"
            << "  JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA AND NS.SITUACAO = 'I'"
            << "  JOIN KAVRO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL AND NF.SITUACAO = 'A'"
            << " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER";
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setAsFloat(titulo);
    q.open();
    const CamposConsulta nfe(q);
    // Guards the reads below: without a row no field is read and the text is just " série ", so
    // the message can still be built.
    const bool tem = !q.isEmpty();
    return (tem ? nfe.texto(QStringLiteral("NUMERO_DOCUMENTO")) : QString()) + QStringLiteral(" série ")
        + (tem ? nfe.texto(QStringLiteral("SERIE")) : QString());
}

} // namespace

// Passes an empty path, which makes the full method fetch the title's stored slip as the
// attachment.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar)
{
    return GerarNotificacaoEnvioBoleto(SequencialTitulo, QString(), Enviar);
}

// Builds the e-mail of one title from the data query, attaches the PDF and hands it to the
// composer. True means queued or nothing to send; False means an address is missing or the
// composer refused it, and the caller can turn that into the run's result.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, const QString& Caminho, bool Enviar)
{
    // Enviar is tested first, so a title that is not to be mailed costs no query.
    if (!Enviar || !empresaEnviaEmailBoleto(SequencialTitulo))
        return true;
    abreDadosEmail(SequencialTitulo);
    // A company without notification set-up is reported, but it counts as nothing to send: the
    // answer is True, unless the raise ends the run.
    if (qryDadosEmail.isEmpty()) {
        // The manager's log has precedence: when there is one, the message goes there and nothing
        // is raised, even in receivables-screen mode.
        if (gerenciador.progresso)
            gerenciador.progresso(QStringLiteral("Esta empresa não está com parâmetros de Notificação configurados."), Qt::red);
        else if (ImpressaoBoletoPelaTelaTituloReceber)
            throw Error(QStringLiteral("ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados."));
        else
            ui::dialogs().warning(QStringLiteral("ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados."));
        return true;
    }
    qryDadosEmail.first();
    const CamposConsulta d(qryDadosEmail);
    // The recipients are the financial e-mails of the title's entity, looked up apart from the
    // data query; the result may be empty, which is tested only before sending.
    const QString destinatarios = emailsFinanceirosEntidade(d.valor(QStringLiteral("ID_ENTIDADE")));
    const QString remetente = d.texto(QStringLiteral("REMETENTE_DEFAULT"));

    std::unique_ptr<integrations::INotificacao> composer = integrations::criaNotificacao();
    auto n = std::make_unique<integrations::TNotificacoes>();
    n->chave = d.valor(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
    n->tabela = QStringLiteral("KAVRO_FIN.TITULO_RECEBER");
    n->remetente = remetente;
    n->destinatario = destinatarios;
    n->assunto = d.texto(QStringLiteral("ASSUNTO"));
    n->mensagem = d.texto(QStringLiteral("MENSAGEM"));
    n->nome = d.texto(QStringLiteral("RAZAO_SOCIAL"));
    n->codigoEmpresa = d.valor(QStringLiteral("CODIGO_EMPRESA"));
    n->idProcesso = d.valor(QStringLiteral("ID_PROCESSO_NOTIFICACAO"));
    // A reference into the notification, usable only until n is moved into the list below; tags
    // must be added before that.
    integrations::TEntidade& entidade = *n->Entidade;
    entidade.idEntidade = d.valor(QStringLiteral("ID_ENTIDADE"));
    // Each pair is the tag in the template and the column that fills it. The names mostly match,
    // but <CLIENTE_RAZAO_SOCIAL> reads RAZAO_SOCIAL, the same column as n->nome.
    const std::pair<const char*, const char*> tags[] = {
        {"<EMPRESA_CNPJ>", "EMPRESA_CNPJ"},       {"<EMPRESA_RAZAO_SOCIAL>", "EMPRESA_RAZAO_SOCIAL"},
        {"<EMPRESA_ENDERECO>", "EMPRESA_ENDERECO"}, {"<EMPRESA_CEP>", "EMPRESA_CEP"},
        {"<EMPRESA_UF>", "EMPRESA_UF"},           {"<EMPRESA_CIDADE>", "EMPRESA_CIDADE"},
        {"<CLIENTE_CNPJ>", "CLIENTE_CNPJ"},       {"<CLIENTE_RAZAO_SOCIAL>", "RAZAO_SOCIAL"}};
    for (const auto& [tag, coluna] : tags)
        entidade.adicionarTag(QString::fromLatin1(tag), d.texto(QLatin1String(coluna)));
    // This method works out no values for these tags, so they are registered with empty text.
    for (const char* vazia : {"<CLIENTE_LISTA_ATRASADOS>", "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>",
                              "<CLIENTE_TOTAL_VENCER>", "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>",
                              "<CLIENTE_LIMITE_CREDITO>", "<CLIENTE_SALDO_LIMITE_CREDITO>"})
        entidade.adicionarTag(QString::fromLatin1(vazia), QString());
    const QDate vencimento = d.data(QStringLiteral("DATA_VENCIMENTO"));
    // Day first, with two digits each for day and month: 5 March starts "05/03/". A missing due
    // date gives an empty text.
    entidade.adicionarTag(QStringLiteral("<TITULO_DATA_VENCIMENTO>"),
                          vencimento.isValid() ? vencimento.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    entidade.adicionarTag(QStringLiteral("<TITULO_NUMERO_NOTA>"), d.texto(QStringLiteral("NOTA_SAIDA")));

    // A path given by the caller is the slip just rendered and is used as it is; otherwise the
    // stored slip is written to a file and attached.
    const QString pdf = Caminho.isEmpty() ? carregarBoleto(SequencialTitulo) : Caminho;
    // With no file the notification goes on without an attachment, and <LISTA_ANEXO> is not
    // registered.
    if (!pdf.isEmpty()) {
        integrations::TAnexo anexo;
        anexo.nomeArquivo = QFileInfo(pdf).fileName();
        anexo.caminhoArquivo = pdf;
        anexo.tamanhoArquivo = composer->getTamanhoArquivoFormatado(pdf);
        n->ListaAnexos.push_back(anexo);
        entidade.adicionarTag(QStringLiteral("<LISTA_ANEXO>"), anexo.nomeArquivo);
    }

    // Both addresses must hold more than blanks; if either is missing, nothing is handed to the
    // composer and the lines below explain why.
    if (!destinatarios.trimmed().isEmpty() && !remetente.trimmed().isEmpty()) {
        integrations::TListaNotificacoes lista;
        // The list takes ownership of the notification, so neither n nor entidade may be used
        // after this.
        lista.push_back(std::move(n));
        return composer->notificar(lista);
    }
    // Every title without sender or recipient fails; the lines are given once a run.
    if (!avisoNotificacaoExibido) {
        // Set before the message is given, so it holds even when the raise below leaves the
        // method.
        avisoNotificacaoExibido = true;
        // Looked up only here, because the note's number serves only the warning text.
        const QString nfe = nfeDoTituloEmail(SequencialTitulo);
        QStringList linhas;
        // The two tests are independent: with sender and recipient both missing, both lines are
        // given.
        if (remetente.trimmed().isEmpty())
            linhas << QStringLiteral("É necessário informar o email do remetente(Processo Notificação 1) para a NFe ") + nfe;
        if (destinatarios.trimmed().isEmpty())
            linhas << QStringLiteral("É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) para a NFe ")
                    + nfe;
        // The log takes one call a line, in red; the error and the warning box take the lines
        // joined into one text.
        if (gerenciador.progresso) {
            for (const QString& linha : linhas)
                gerenciador.progresso(linha, Qt::red);
        } else if (ImpressaoBoletoPelaTelaTituloReceber) {
            throw Error(linhas.join(QLatin1Char('\n')));
        } else {
            ui::dialogs().warning(linhas.join(QLatin1Char('\n')));
        }
    }
    // Reached for later titles as well, so each one without an address still counts as a failure
    // though its warning is not repeated.
    return false;
}

} // namespace kavro::banking::boletos
