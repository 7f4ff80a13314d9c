import { useState } from "react";
import { useAppDeps } from "../../core/boot/ServicesProvider";
import { useApi } from "../../core/service/useApi";
import { useMember } from "../../core/frame/member";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { MessageKey } from "../../core/i18n/catalog";
import type { PaperView } from "../../core/service/catalogue/teacherAuthoring";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { useWebPage, WebPageNotice } from "../../core/ui/webPage";
import { levelLabel } from "../ui/levels";
import { isApprovedNow, isPublishBlocked, staffConsolePath } from "./gate";
import { PaperQuestions } from "./PaperQuestions";
import { paperSections, readPaperQuestions } from "./paperQuestions";
import { PaperSheet } from "./PaperSheet";

type Calls = { teacherAuthoring: "paper" | "publishPaper" | "question" };

const ISSUE_KEYS = new Set([
  "cell_mismatch",
  "choice_alternative_missing",
  "duplicate_family",
  "duplicate_question",
  "exposed_held_solution",
  "question_retired",
  "slot_extra",
  "slot_missing",
  "unknown_section",
  "version_not_current",
]);

/**
 * The paper review, opened from a draft paper's "Publish": the questions, findings, review state,
 * a printable preview, publish.
 */
export function PaperReview({
  paperId,
  print = () => window.print(),
  onPublished,
  onClose,
}: {
  paperId: string;
  /** Prints the page; only the open preview reaches the paper. */
  print?: () => void;
  onPublished(): void;
  onClose(): void;
}) {
  const api = useApi<Calls>();
  const member = useMember();
  const read = useScreenRead(
    () => api.teacherAuthoring.paper(member.schoolId, paperId),
    [api, member.schoolId, paperId],
  );
  return (
    <section className="vx-card vx-stack-tight" data-testid="paper-review">
      <ScreenReadView state={read.state} reload={read.reload}>
        {(view) => (
          <ReviewBody view={view} print={print} onPublished={onPublished} onClose={onClose} />
        )}
      </ScreenReadView>
    </section>
  );
}

/** The paper's questions, read one version at a time; printable once they are all here. */
function QuestionsOfPaper({
  view,
  summary,
  print,
}: {
  view: PaperView;
  summary: string;
  print(): void;
}) {
  const { t } = useI18n();
  const api = useApi<Calls>();
  const member = useMember();
  const [previewing, setPreviewing] = useState(false);
  const read = useScreenRead(
    () => readPaperQuestions(api, member.schoolId, view),
    [api, member.schoolId, view],
  );
  return (
    <ScreenReadView state={read.state} reload={read.reload}>
      {(questions) => {
        const sections = paperSections(view, questions);
        return (
          <>
            <PaperQuestions sections={sections} />
            {previewing ? (
              <>
                <PaperSheet title={view.paper.title} summary={summary} sections={sections} />
                <div className="vx-cluster">
                  <button
                    type="button"
                    className="vx-button vx-button--primary"
                    data-testid="paper-print"
                    onClick={print}
                  >
                    {t("desktop.teacher.papers.print")}
                  </button>
                  <button
                    type="button"
                    className="vx-button vx-button--secondary"
                    data-testid="paper-preview-close"
                    onClick={() => setPreviewing(false)}
                  >
                    {t("desktop.teacher.papers.closePreview")}
                  </button>
                </div>
              </>
            ) : (
              <div>
                <button
                  type="button"
                  className="vx-button vx-button--secondary"
                  data-testid="paper-review-preview"
                  disabled={questions.length === 0}
                  onClick={() => setPreviewing(true)}
                >
                  {t("desktop.teacher.papers.preview")}
                </button>
              </div>
            )}
          </>
        );
      }}
    </ScreenReadView>
  );
}

function ReviewBody({
  view,
  print,
  onPublished,
  onClose,
}: {
  view: PaperView;
  print(): void;
  onPublished(): void;
  onClose(): void;
}) {
  const { t } = useI18n();
  const blocked = isPublishBlocked(view);
  const paper = view.paper;
  const summary = t("mobile.teacher.papers.sheet.summary", {
    level: levelLabel(paper.classLevel),
    count: paper.items.length,
    marks: view.totalMarks,
  });

  return (
    <>
      <h2>{paper.title}</h2>
      <p data-testid="paper-review-summary">{summary}</p>
      <QuestionsOfPaper view={view} summary={summary} print={print} />
      {paper.state === "published" ? (
        // A published paper is read and printed here, never changed.
        <div className="vx-cluster">
          <button type="button" className="vx-button vx-button--secondary" onClick={onClose}>
            {t("desktop.common.close")}
          </button>
        </div>
      ) : (
        <PublishArea view={view} blocked={blocked} onPublished={onPublished} onClose={onClose} />
      )}
    </>
  );
}

function PublishArea({
  view,
  blocked,
  onPublished,
  onClose,
}: {
  view: PaperView;
  blocked: boolean;
  onPublished(): void;
  onClose(): void;
}) {
  const { t, locale } = useI18n();
  const { shell } = useAppDeps();
  const api = useApi<Calls>();
  const member = useMember();
  const runner = useActionRunner();
  const paper = view.paper;

  const publish = async () => {
    if (blocked) return;
    const res = await runner.run(() =>
      api.teacherAuthoring.publishPaper(member.schoolId, paper.id, paper.revision),
    );
    if (res?.ok) onPublished();
  };
  const web = useWebPage(shell.openWeb);

  return (
    <>
      {view.issues.length === 0 ? (
        <p className="vx-notice vx-notice--success">{t("mobile.teacher.papers.sheet.noIssues")}</p>
      ) : (
        <div className="vx-notice vx-notice--warning" data-testid="paper-review-issues">
          <p className="vx-notice-title">{t("desktop.teacher.papers.findings")}</p>
          <ul>
            {view.issues.map((issue, i) => (
              <li key={i}>
                {ISSUE_KEYS.has(issue.code)
                  ? t(`admin.papers.issue.${issue.code}` as MessageKey)
                  : issue.code}
              </li>
            ))}
          </ul>
          <p>{t("mobile.teacher.papers.sheet.fixOnWeb")}</p>
        </div>
      )}
      {view.reviewRequired ? (
        isApprovedNow(view) ? (
          <p className="vx-notice vx-notice--success" data-testid="paper-review-state">
            {t("desktop.teacher.papers.approvedBySecond")}
          </p>
        ) : (
          <p className="vx-notice vx-notice--info" data-testid="paper-review-state">
            {`${t("admin.papers.review.required")} ${t("mobile.teacher.papers.sheet.reviewOnWeb")}`}
          </p>
        )
      ) : null}
      <p className="vx-muted">{t("mobile.teacher.papers.publishConfirmBody")}</p>
      <ActionErrorNotice error={runner.error} />
      <WebPageNotice state={web.state} />
      <div className="vx-cluster">
        <button
          type="button"
          className="vx-button vx-button--primary"
          data-testid="paper-review-publish"
          disabled={blocked || runner.busy}
          aria-busy={runner.busy || undefined}
          onClick={() => void publish()}
        >
          {t("desktop.teacher.papers.publishThis")}
        </button>
        {blocked ? (
          <button
            type="button"
            className="vx-button vx-button--secondary"
            data-testid="paper-review-web"
            aria-busy={web.state === "opening" || undefined}
            onClick={() => void web.open(staffConsolePath(member.schoolId, locale))}
          >
            {t("desktop.teacher.papers.openWeb")}
          </button>
        ) : null}
        <button type="button" className="vx-button vx-button--secondary" onClick={onClose}>
          {t("desktop.common.cancel")}
        </button>
      </div>
    </>
  );
}
