import { REVIEW_COMMENT_MAX } from "../../core/service/catalogue/teacherAuthoring";
import { useId, useState, type ReactNode } from "react";
import type { Member } from "../../core/frame/member";
import { hasCapability } from "../../core/frame/member";
import { HOME } from "../../core/frame/routes";
import type { KnownRoute, Navigate } from "../../core/frame/routes";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import type { MessageKey } from "../../core/i18n/catalog";
import type { Result } from "../../core/result";
import type { QuestionView } from "../../core/service";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import type { ApiSlice } from "../../core/service";
import { kindLabelKey, levelName, stateKey } from "./labels";
import { QuestionPreview } from "./QuestionPreview";

export interface QuestionDetailScreenProps {
  api: ApiSlice<{
    teacherAuthoring: "question" | "submitQuestion" | "reviewQuestion" | "publishQuestion";
  }>;
  member: Member;
  navigate: Navigate;
  versionId: string;
  /** Where the back button leads; the frame's parent of the route. */
  parent?: KnownRoute;
}

/** One version of a question with its review and publish steps (route `question`). */
export function QuestionDetailScreen({
  api,
  member,
  navigate,
  versionId,
  parent,
}: QuestionDetailScreenProps) {
  const { t } = useI18n();
  const read = useScreenRead(
    () => api.teacherAuthoring.question(member.schoolId, versionId),
    [api, member.schoolId, versionId],
  );
  const runner = useActionRunner();
  const [notice, setNotice] = useState<MessageKey | null>(null);
  const [comment, setComment] = useState("");

  const act = async (run: () => Promise<Result<QuestionView>>, done: MessageKey) => {
    setNotice(null);
    const result = await runner.run(run);
    if (result?.ok) {
      setNotice(done);
      setComment("");
      read.reload();
    }
  };

  return (
    <section className="vx-page vx-stack" data-testid="question-detail">
      <div className="vx-row">
        <div className="vx-stack-tight">
          <h1>{t("desktop.frame.route.question")}</h1>
          <p className="vx-muted">{t("desktop.teacher.questions.detailLead")}</p>
        </div>
        <button
          type="button"
          className="vx-button vx-button--secondary"
          onClick={() => navigate(parent ?? HOME)}
        >
          {t("desktop.teacher.backToBank")}
        </button>
      </div>
      {notice ? (
        <div className="vx-notice vx-notice--success" role="status" data-testid="question-notice">
          {t(notice)}
        </div>
      ) : null}
      <ScreenReadView state={read.state} reload={read.reload}>
        {(view) => (
          <Detail
            view={view}
            member={member}
            busy={runner.busy}
            comment={comment}
            setComment={(text) => {
              if (!runner.busy) setComment(text);
            }}
            error={<ActionErrorNotice error={runner.error} />}
            submit={() =>
              void act(
                () =>
                  api.teacherAuthoring.submitQuestion(
                    member.schoolId,
                    view.version.id,
                    view.version.revision,
                  ),
                "mobile.teacher.author.submitted",
              )
            }
            review={(decision) =>
              void act(
                () =>
                  api.teacherAuthoring.reviewQuestion(member.schoolId, view.version.id, {
                    contentHash: view.version.contentHash,
                    decision,
                    ...(comment.trim() !== "" ? { comment: comment.trim() } : {}),
                  }),
                "mobile.teacher.author.reviewed",
              )
            }
            publish={() =>
              void act(
                () =>
                  api.teacherAuthoring.publishQuestion(
                    member.schoolId,
                    view.version.id,
                    view.version.revision,
                    view.version.contentHash,
                  ),
                "mobile.teacher.author.published",
              )
            }
          />
        )}
      </ScreenReadView>
    </section>
  );
}

interface DetailProps {
  view: QuestionView;
  member: Member;
  busy: boolean;
  comment: string;
  setComment(text: string): void;
  error: ReactNode;
  submit(): void;
  review(decision: "approved" | "changes_requested"): void;
  publish(): void;
}

function Detail({
  view,
  member,
  busy,
  comment,
  setComment,
  error,
  submit,
  review,
  publish,
}: DetailProps) {
  const { t } = useI18n();
  const id = useId();
  const { question, version } = view;
  const content = version.content;
  const reviews = view.reviews ?? [];
  const issues = view.issues ?? [];
  const retired = question.retiredAt !== null;
  const hasIssues = issues.length > 0;
  const state = version.state;
  const canSubmit = !retired && state === "draft" && hasCapability(member, "content.author");
  const canReview =
    !retired &&
    state === "in_review" &&
    hasCapability(member, "content.review") &&
    view.viewer?.authored !== true;
  const canPublish = !retired && state === "in_review" && hasCapability(member, "content.publish");
  const lastReview = reviews[reviews.length - 1];
  const changesAsked = state === "draft" && lastReview?.decision === "changes_requested";

  return (
    <div className="vx-stack">
      <div className="vx-card vx-stack" data-testid="question-summary">
        <p className="vx-authored" data-testid="question-stem-text">
          {content.stem}
        </p>
        <p className="vx-muted" data-testid="question-state">
          {t("desktop.teacher.questions.stateLine", {
            kind: t(kindLabelKey(content.body.type)),
            state: t(stateKey[state] ?? stateKey.draft),
            level: levelName(question.classLevel),
          })}
          {" · "}
          {t("desktop.teacher.questions.version", { number: version.versionNo })}
        </p>
      </div>
      {retired ? (
        <div className="vx-notice vx-notice--info" role="note" data-testid="question-retired">
          {t("mobile.teacher.author.retired", { reason: question.retiredReason ?? "—" })}
        </div>
      ) : null}
      {question.solutionExposed ? (
        <div className="vx-notice vx-notice--warning" role="note" data-testid="question-exposed">
          {t("admin.questions.exposed")}
        </div>
      ) : null}
      {hasIssues ? (
        <div className="vx-notice vx-notice--warning" role="note" data-testid="question-issues">
          {t("mobile.teacher.author.issues", { count: issues.length })}{" "}
          {t("mobile.teacher.author.fixIssues")}
        </div>
      ) : null}
      {changesAsked ? (
        <div className="vx-notice vx-notice--info" role="note" data-testid="question-changes-where">
          {t("desktop.teacher.questions.changesWhere")}
        </div>
      ) : null}

      <section className="vx-card vx-stack" aria-labelledby={`${id}-preview`}>
        <h2 id={`${id}-preview`}>{t("desktop.teacher.questions.preview")}</h2>
        <QuestionPreview content={content} />
      </section>

      {reviews.length > 0 ? (
        <section className="vx-stack" aria-labelledby={`${id}-reviews`}>
          <h2 id={`${id}-reviews`}>{t("desktop.teacher.questions.reviewsTitle")}</h2>
          {reviews.map((r, i) => (
            <div key={i} className="vx-card vx-stack-tight" data-testid={`review-${i}`}>
              <span
                className="vx-chip"
                data-tone={r.decision === "approved" ? "success" : "warning"}
              >
                {t(
                  r.decision === "approved"
                    ? "desktop.teacher.questions.decision.approved"
                    : "desktop.teacher.questions.decision.changes_requested",
                )}
              </span>
              {r.comment ? <p className="vx-authored">{r.comment}</p> : null}
            </div>
          ))}
        </section>
      ) : null}

      {error}

      {canSubmit ? (
        <div className="vx-cluster">
          <button
            type="button"
            className="vx-button vx-button--primary"
            data-testid="submit-review"
            disabled={busy || hasIssues}
            onClick={submit}
          >
            {t("desktop.teacher.questions.submit")}
          </button>
        </div>
      ) : null}

      {canReview ? (
        <section
          className="vx-card vx-stack"
          data-testid="review-panel"
          aria-labelledby={`${id}-review`}
        >
          <h2 id={`${id}-review`}>{t("desktop.teacher.questions.reviewTitle")}</h2>
          <Field
            label={t("desktop.teacher.questions.comment")}
            id={`${id}-comment`}
            hint={t("desktop.teacher.questions.commentHint")}
          >
            {(control) => (
              <textarea
                {...control}
                data-testid="review-comment"
                maxLength={REVIEW_COMMENT_MAX}
                value={comment}
                onChange={(event) => setComment(event.target.value)}
              />
            )}
          </Field>
          <div className="vx-cluster">
            <button
              type="button"
              className="vx-button vx-button--primary"
              data-testid="review-approved"
              disabled={busy || hasIssues}
              onClick={() => review("approved")}
            >
              {t("desktop.teacher.questions.approve")}
            </button>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              data-testid="review-changes_requested"
              disabled={busy || comment.trim().length < 3}
              onClick={() => review("changes_requested")}
            >
              {t("desktop.teacher.questions.requestChanges")}
            </button>
          </div>
        </section>
      ) : null}

      {canPublish ? (
        view.viewer?.publishNeedsReview ? (
          <div className="vx-notice vx-notice--info" role="note" data-testid="publish-waits">
            {t("mobile.teacher.author.waitsForReview")}
          </div>
        ) : (
          <div className="vx-cluster">
            <button
              type="button"
              className="vx-button vx-button--primary"
              data-testid="publish-question"
              disabled={busy || hasIssues}
              onClick={publish}
            >
              {t("desktop.teacher.questions.publish")}
            </button>
          </div>
        )
      ) : null}
    </div>
  );
}
