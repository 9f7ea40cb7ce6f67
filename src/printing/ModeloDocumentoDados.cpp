/*
 * Holds the queries of one model run and carries values into them. The constructor checks and
 * creates the components, tipaParametros gives types and defaults, and atribuiParametros puts the
 * form's values over them. Types must come before the values, because a text is converted by the
 * type its parameter already has. abre then opens a query and abreDetalhes fills and opens those
 * below it, all working on the list built in the constructor.
 */
#include "printing/ModeloDocumentoDados.h"

#include "framework/report/QueryReportSource.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ReadOnly.h"

namespace kavro::printing {
namespace {

// The value of a text for a parameter of a type; the text itself for a text parameter.
QVariant valorDoTexto(const QString& texto, db::FieldType tipo)
{
    // Conversion throws Error for a text that does not read as the type. The callers differ:
    // tipaParametros drops the default, atribuiParametros reports the parameter to the user.
    if (tipo == db::FieldType::Float || tipo == db::FieldType::Integer || tipo == db::FieldType::Date
        || tipo == db::FieldType::DateTime)
        return db::convert::fromText(texto, tipo);
    return texto;
}

db::Param* primeiroParametro(db::Query& q, const QString& nome)
{
    // Stops at the first match; the pointer refers to a parameter inside the query and is not the
    // caller's to free.
    for (int i = 0; i < q.paramCount(); ++i)
        if (q.param(i).name().compare(nome, Qt::CaseInsensitive) == 0)
            return &q.param(i);
    return nullptr;
}

} // namespace

ComponentesModelo::ComponentesModelo(QObject* dono, const std::vector<ConsultaModelo>& consultas, const QString& prefixo)
{
    for (const ConsultaModelo& c : consultas) {
        // Checked before the query is created, so a refused text never gets a component.
        verificaConsultaModelo(c.comandoSql, c.nome);
        Item i;
        i.consulta = c;
        i.query = new db::Query(QStringLiteral("Data_Base"), dono);
        i.query->setObjectName(prefixo + c.nome);
        i.query->sql() << c.comandoSql;
        i.fonte = new db::DataSource(i.query, dono);
        i.fonte->setObjectName(QStringLiteral("RBds_") + c.nome);
        itens_.push_back(i);
    }
}

ComponentesModelo::~ComponentesModelo()
{
    for (Item& i : itens_) {
        // The source goes first because it was built on the query.
        delete i.fonte;
        delete i.query;
    }
}

std::vector<db::Query*> ComponentesModelo::consultasPrincipais() const
{
    std::vector<db::Query*> out;
    for (const Item& i : itens_)
        if (i.consulta.idMaster == 0)
            out.push_back(i.query);
    return out;
}

const ComponentesModelo::Item* ComponentesModelo::item(const QString& nome) const
{
    // Case is ignored and the first match wins. An unknown name gives null, which consulta and
    // fonte pass on to their callers.
    for (const Item& i : itens_)
        if (i.consulta.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

db::Query* ComponentesModelo::consulta(const QString& nome) const
{
    const Item* i = item(nome);
    return i ? i->query : nullptr;
}

db::DataSource* ComponentesModelo::fonte(const QString& nome) const
{
    const Item* i = item(nome);
    return i ? i->fonte : nullptr;
}

void ComponentesModelo::tipaParametros(const std::vector<ParametroModelo>& parametros)
{
    for (const Item& i : itens_) {
        for (const ParametroModelo& p : parametros) {
            db::Param* destino = primeiroParametro(*i.query, p.nome);
            if (!destino)
                continue;
            const db::FieldType tipo = tipoCampo(p.tipo);
            if (tipo != db::FieldType::Unknown)
                destino->setDataType(tipo);
            // An internal parameter gets its type but no default here.
            if (p.interno)
                continue;
            try {
                // A Numerico parameter with default "abc" becomes Float, the conversion throws,
                // and its earlier value stays. A null default is assigned as a null value.
                destino->setValue(p.valorDefault.isNull() ? QVariant()
                                                          : valorDoTexto(p.valorDefault.toString(), destino->dataType()));
            } catch (const Error&) {
                // a default that is not of the parameter's type is left out
            }
        }
    }
}

void ComponentesModelo::atribuiParametros(const std::function<std::optional<QVariant>(const QString& nome)>& valorControle)
{
    for (const Item& i : itens_) {
        // abre leaves an open query alone, so without closing here the new values would not reach
        // the rows.
        i.query->close();
        for (int k = 0; k < i.query->paramCount(); ++k) {
            db::Param& p = i.query->param(k);
            const std::optional<QVariant> valor = valorControle(p.name());
            // No answer means the name is unknown to the form, and the value set by tipaParametros
            // stays. A null QVariant is an answer and is assigned.
            if (!valor)
                continue;
            if (valor->typeId() == QMetaType::QString) {
                try {
                    p.setValue(valorDoTexto(valor->toString(), p.dataType()));
                } catch (const Error&) {
                    throw Error(QStringLiteral("O valor \"%1\" do parâmetro %2 não é válido para o seu tipo.")
                                    .arg(valor->toString(), p.name()));
                }
            } else {
                p.setValue(*valor);
            }
        }
    }
}

void ComponentesModelo::abre(db::Query& consulta)
{
    if (consulta.active())
        return;
    // Must exist before open and lasts until the function returns, also when open throws.
    db::ReadOnlyUnit somenteLeitura(consulta.database());
    consulta.open();
}

void ComponentesModelo::abreDetalhes(const db::Query& mestre)
{
    const Item* doMestre = nullptr;
    // Matched by address, so a query that is not one of this object's components does nothing.
    for (const Item& i : itens_)
        if (i.query == &mestre)
            doMestre = &i;
    if (!doMestre)
        return;
    for (const Item& i : itens_) {
        if (i.consulta.idMaster != doMestre->consulta.id)
            continue;
        // Closed so that abre really runs it again with the values of the master's current row;
        // call this method after each move of the master.
        i.query->close();
        for (int k = 0; k < i.query->paramCount(); ++k) {
            db::Param& p = i.query->param(k);
            // A parameter with no field of its name in the master keeps the value it had, such as
            // one from atribuiParametros.
            if (const db::Field* f = mestre.findField(p.name())) {
                p.setDataType(f->dataType());
                p.setValue(f->value());
            }
        }
        abre(*i.query);
        // The detail has just been opened, so its own details are filled from its first row.
        abreDetalhes(*i.query);
    }
}

report::NamedSources ComponentesModelo::fontesRelatorio() const
{
    report::NamedSources fontes;
    // The sources work on the same queries, which the destructor deletes, so a report must finish
    // with them while this object lives.
    for (const Item& i : itens_)
        fontes.add(QStringLiteral("RBpp_") + i.consulta.nome, std::make_shared<framework::QueryReportSource>(i.query));
    return fontes;
}

} // namespace kavro::printing
