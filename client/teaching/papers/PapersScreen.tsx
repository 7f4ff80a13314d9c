import { PAPER_TITLE_MAX } from "../../core/service/catalogue/limits";
import { useId, useState } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useApi } from "../../core/service/useApi";
import { hasCapability, useMember } from "../../core/frame/member";
import type { ScreenProps } from "../../core/frame/RouteScreen";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { FormActions } from "../../core/ui/FormActions";
import { ok } from "../../core/result";
import type { FormatVersion, PaperSummary } from "../../core/service/catalogue/records";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { displayName, sortFormats, suggestedPaperTitle } from "../formats/names";
import { levelLabel } from "../ui/levels";
import { ToneChip } from "../ui/ToneChip";
import { PaperReview } from "./PaperReview";

type Calls = { teacher: "papers"; teacherAuthoring: "createPaper" | "formats" };

/** Papers and board formats (route `papers`): build, review and publish papers. */
export function PapersScreen({ navigate }: ScreenProps) {
  const { t, locale } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const author = hasCapability(member, "content.author");
  const [notice, setNotice] = useState<"created" | "published" | null>(null);
  const [reviewing, setReviewing] = useState<string | null>(null);
  const read = useScreenRead(async () => {
    const [papers, formats] = await Promise.all([
      api.teacher.papers(member.schoolId),
      api.teacherAuthoring.formats(member.schoolId),
    ]);
    if (!papers.ok) return papers;
    if (!formats.ok) return formats;
    return ok({ papers: papers.value, formats: formats.value });
  }, [api, member.schoolId]);

  return (
    <section className="vx-page vx-stack" data-testid="papers">
      <h1>{t("mobile.teacher.papers.title")}</h1>
      <p className="vx-muted">{t("desktop.teacher.papers.lead")}</p>
      {notice ? (
        <p className="vx-notice vx-notice--success" role="status" data-testid="papers-notice">
          {t(
            notice === "created"
              ? "mobile.teacher.papers.created"
              : "mobile.teacher.papers.published",
          )}
        </p>
      ) : null}
      {reviewing ? (
        <PaperReview
          paperId={reviewing}
          onClose={() => setReviewing(null)}
          onPublished={() => {
            setReviewing(null);
            setNotice("published");
            read.reload();
          }}
        />
      ) : null}
      <ScreenReadView state={read.state} reload={read.reload}>
        {({ papers, formats }) => (
          <>
            <PaperList
              papers={papers}
              author={author}
              onReview={(id) => {
                setNotice(null);
                setReviewing(id);
              }}
            />
            <section className="vx-stack-tight" aria-labelledby="format-list-title">
              <h2 id="format-list-title">{t("desktop.teacher.formats.title")}</h2>
              <ul className="vx-list" data-testid="format-list">
                {sortFormats(formats, locale).map((f) => (
                  <li key={f.id} data-testid={`format-row-${f.id}`}>
                    <button
                      type="button"
                      className="vx-list-row vx-list-row--button vx-button vx-button--ghost"
                      onClick={() => navigate({ name: "format", params: { versionId: f.id } })}
                    >
                      <span className="vx-list-row__main">
                        <span className="vx-list-row__title">{displayName(f, locale)}</span>
                        <span className="vx-muted">
                          {t("desktop.teacher.formats.sections", {
                            count: f.definition.sections.length,
                          })}
                          {" · "}
                          {levelLabel(f.definition.classLevel)}
                        </span>
                      </span>
                      <ToneChip tone={f.state === "published" ? "success" : "warning"}>
                        {t(`admin.formats.state.${f.state}`)}
                      </ToneChip>
                    </button>
                  </li>
                ))}
              </ul>
            </section>
            {author ? (
              <NewPaperForm
                formats={formats}
                onCreated={() => {
                  setNotice("created");
                  read.reload();
                }}
              />
            ) : null}
          </>
        )}
      </ScreenReadView>
    </section>
  );
}

function PaperList({
  papers,
  author,
  onReview,
}: {
  papers: readonly PaperSummary[];
  author: boolean;
  onReview(paperId: string): void;
}) {
  const { t } = useI18n();
  if (papers.length === 0) {
    return (
      <p className="vx-muted" data-testid="paper-list">
        {t("desktop.teacher.papers.empty")}
      </p>
    );
  }
  return (
    <ul className="vx-list" data-testid="paper-list" aria-label={t("mobile.teacher.papers.title")}>
      {papers.map((p) => (
        <li key={p.id} className="vx-list-row" data-testid={`paper-${p.id}`}>
          <div className="vx-list-row__main">
            <span className="vx-list-row__title">{p.title}</span>
            <span className="vx-muted">
              {levelLabel(p.classLevel)}
              {" · "}
              {t("desktop.teacher.papers.items", { count: p.items.length })}
            </span>
          </div>
          <div className="vx-cluster">
            <ToneChip tone={p.state === "published" ? "success" : "warning"}>
              {t(`mobile.teacher.tests.state.${p.state}`)}
            </ToneChip>
            {p.state === "draft" && author ? (
              <button
                type="button"
                className="vx-button vx-button--primary"
                data-testid={`paper-publish-${p.id}`}
                onClick={() => onReview(p.id)}
              >
                {t("desktop.teacher.papers.publish")}
              </button>
            ) : null}
            {p.state === "published" ? (
              <button
                type="button"
                className="vx-button vx-button--secondary"
                data-testid={`paper-view-${p.id}`}
                onClick={() => onReview(p.id)}
              >
                {t("desktop.teacher.papers.view")}
              </button>
            ) : null}
          </div>
        </li>
      ))}
    </ul>
  );
}

function NewPaperForm({
  formats,
  onCreated,
}: {
  formats: readonly FormatVersion[];
  onCreated(): void;
}) {
  const { t, locale } = useI18n();
  const { now } = useAppDeps();
  const api = useApi<Calls>();
  const member = useMember();
  const runner = useActionRunner();
  const ids = useId();
  const [title, setTitle] = useState("");
  const [formatId, setFormatId] = useState("");
  const published = sortFormats(
    formats.filter((f) => f.state === "published"),
    locale,
  );

  const choose = (id: string) => {
    if (runner.busy) return;
    setFormatId(id);
    const format = published.find((f) => f.id === id);
    if (format && title.trim() === "") setTitle(suggestedPaperTitle(format, locale, now()));
  };

  const build = async () => {
    if (runner.busy || formatId === "" || title.trim() === "") return;
    const res = await runner.run(() =>
      api.teacherAuthoring.createPaper(member.schoolId, {
        mode: "auto",
        formatVersionId: formatId,
        title: title.trim(),
      }),
    );
    if (res?.ok) {
      setTitle("");
      onCreated();
    }
  };

  return (
    <form
      className="vx-card vx-stack-tight"
      data-testid="new-paper"
      aria-labelledby={`${ids}-heading`}
      onSubmit={(e) => {
        e.preventDefault();
        void build();
      }}
    >
      <h2 id={`${ids}-heading`}>{t("desktop.teacher.papers.newTitle")}</h2>
      <Field label={t("desktop.teacher.tests.testTitle")} id={`${ids}-title`}>
        {(control) => (
          <input
            {...control}
            data-testid="paper-title"
            maxLength={PAPER_TITLE_MAX}
            value={title}
            disabled={runner.busy}
            onChange={(e) => setTitle(e.target.value)}
          />
        )}
      </Field>
      {published.length === 0 ? (
        <p className="vx-notice vx-notice--warning" role="note">
          {t("mobile.teacher.papers.noFormat")}
        </p>
      ) : (
        <Field label={t("desktop.teacher.papers.format")} id={`${ids}-format`}>
          {(control) => (
            <select
              {...control}
              data-testid="format"
              value={formatId}
              disabled={runner.busy}
              onChange={(e) => choose(e.target.value)}
            >
              <option value="">{t("desktop.teacher.tests.choose")}</option>
              {published.map((f) => (
                <option key={f.id} value={f.id}>
                  {displayName(f, locale)}
                </option>
              ))}
            </select>
          )}
        </Field>
      )}
      <ActionErrorNotice error={runner.error} />
      <FormActions
        submit={t("desktop.teacher.papers.build")}
        testId="create-paper"
        ready={formatId !== "" && title.trim() !== ""}
        busy={runner.busy}
      />
    </form>
  );
}
