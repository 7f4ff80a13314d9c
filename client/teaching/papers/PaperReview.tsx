import { useAppDeps } from "../../core/boot/ServicesProvider";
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

/** The paper review, opened from a draft paper's "Publish": findings, review state, publish. */
export function PaperReview({
  paperId,
  onPublished,
  onClose,
}: {
  paperId: string;
  onPublished(): void;
  onClose(): void;
}) {
  const { api } = useAppDeps();
  const member = useMember();
  const read = useScreenRead(
    () => api.teacherAuthoring.paper(member.schoolId, paperId),
    [api, member.schoolId, paperId],
  );
  return (
    <section className="vx-card vx-stack-tight" data-testid="paper-review">
      <ScreenReadView state={read.state} reload={read.reload}>
        {(view) => <ReviewBody view={view} onPublished={onPublished} onClose={onClose} />}
      </ScreenReadView>
    </section>
  );
}

function ReviewBody({
  view,
  onPublished,
  onClose,
}: {
  view: PaperView;
  onPublished(): void;
  onClose(): void;
}) {
  const { t, locale } = useI18n();
  const deps = useAppDeps();
  const member = useMember();
  const runner = useActionRunner();
  const blocked = isPublishBlocked(view);
  const paper = view.paper;

  const publish = async () => {
    if (blocked) return;
    const res = await runner.run(() =>
      deps.api.teacherAuthoring.publishPaper(member.schoolId, paper.id, paper.revision),
    );
    if (res?.ok) onPublished();
  };
  const web = useWebPage(deps.shell.openWeb);

  return (
    <>
      <h2>{paper.title}</h2>
      <p data-testid="paper-review-summary">
        {t("mobile.teacher.papers.sheet.summary", {
          level: levelLabel(paper.classLevel),
          count: paper.items.length,
          marks: view.totalMarks,
        })}
      </p>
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
