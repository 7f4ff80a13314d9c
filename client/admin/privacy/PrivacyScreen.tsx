import type { ApiSlice, WorkspaceSlice } from "../../core/service";
import { REASON_MAX } from "../../core/service/catalogue/limits";
import { useEffect, useId, useRef, useState } from "react";
import type { FormEvent } from "react";
import { useI18n } from "../../core/i18n/I18nProvider";
import { Field } from "../../core/ui/Field";
import { FormActions } from "../../core/ui/FormActions";
import { ok, type Failure, type Result } from "../../core/result";
import type { DataRequest, DataRequestDecision } from "../../core/service/catalogue/workspace";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { ConfirmDialog } from "../../core/ui/ConfirmDialog";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import { KeptReadView } from "../KeptReadView";

export interface PrivacyDeps {
  api: ApiSlice<{ schoolAdmin: "members" }>;
  workspace: WorkspaceSlice<"dataRequests" | "decideDataRequest">;
}

type Decision = DataRequestDecision["decision"];

const TONE: Record<DataRequest["state"], "success" | "warning" | "neutral"> = {
  open: "warning",
  completed: "success",
  refused: "neutral",
};

interface PrivacyView {
  requests: DataRequest[];
  names: Map<string, string>;
}

// The service answers a decision on a request someone already decided with a plain conflict.
function decisionError(error: Failure | null): Failure | null {
  return error?.code === "CONFLICT" ? { ...error, code: "DATA_REQUEST_DECIDED" } : error;
}

export function PrivacyScreen({ deps, schoolId }: { deps: PrivacyDeps; schoolId: string }) {
  const { t } = useI18n();
  const read = useScreenRead(async (): Promise<Result<PrivacyView>> => {
    const [requests, members] = await Promise.all([
      deps.workspace.dataRequests(schoolId),
      deps.api.schoolAdmin.members(schoolId),
    ]);
    if (!requests.ok) return requests;
    // Names help the admin verify the person; without them the requests still show.
    const names = new Map(
      members.ok ? members.value.map((m) => [m.membershipId, m.displayName] as const) : [],
    );
    return ok({ requests: requests.value, names });
  }, [deps, schoolId]);
  const [deciding, setDeciding] = useState<{ request: DataRequest; decision: Decision } | null>(
    null,
  );
  const listId = useId();

  const close = () => {
    setDeciding(null);
    read.reload();
  };

  return (
    <section className="vx-page vx-stack" data-density="compact" data-testid="admin-privacy">
      <h1>{t("admin.tab.privacy")}</h1>
      <p className="vx-admin-lead">{t("admin.privacy.rules")}</p>
      <KeptReadView state={read.state} reload={read.reload}>
        {({ requests, names }) => (
          <>
            {deciding ? (
              <DecisionForm
                key={`${deciding.request.id}-${deciding.decision}`}
                deps={deps}
                schoolId={schoolId}
                request={deciding.request}
                decision={deciding.decision}
                studentName={names.get(deciding.request.membershipId) ?? ""}
                onDone={close}
                onCancel={() => setDeciding(null)}
              />
            ) : null}
            {requests.length === 0 ? (
              <p className="vx-muted">{t("admin.privacy.empty")}</p>
            ) : (
              <section className="vx-card vx-stack" aria-labelledby={listId}>
                <h2 id={listId}>{t("admin.privacy.list")}</h2>
                <ul className="vx-admin-list" aria-labelledby={listId} data-testid="privacy-list">
                  {requests.map((request) => (
                    <RequestRow
                      key={request.id}
                      request={request}
                      name={names.get(request.membershipId) ?? null}
                      disabled={deciding !== null}
                      onDecide={(decision) => setDeciding({ request, decision })}
                    />
                  ))}
                </ul>
              </section>
            )}
          </>
        )}
      </KeptReadView>
    </section>
  );
}

function RequestRow({
  request,
  name,
  disabled,
  onDecide,
}: {
  request: DataRequest;
  name: string | null;
  disabled: boolean;
  onDecide(decision: Decision): void;
}) {
  const { t, text, formatDateTime } = useI18n();
  const kind = text(`privacy.kind.${request.kind}`);
  const about = [request.correctionName, request.details].filter(Boolean).join(" · ");
  return (
    <li className="vx-admin-row" data-testid={`privacy-${request.id}`}>
      <div className="vx-admin-row__who">
        <span className="vx-admin-row__name">{kind}</span>
        {name ? <span className="vx-admin-row__meta">{name}</span> : null}
        {about ? <span className="vx-admin-row__meta">{about}</span> : null}
        <span className="vx-admin-row__meta">{formatDateTime(request.createdAt)}</span>
        {request.state !== "open" && request.decisionReason ? (
          <span className="vx-admin-row__meta">
            {t("admin.privacy.decidedBecause", { reason: request.decisionReason })}
          </span>
        ) : null}
      </div>
      <div className="vx-cluster">
        <span className="vx-chip" data-tone={TONE[request.state] ?? "neutral"}>
          {text(`admin.privacy.state.${request.state}`)}
        </span>
        {request.state === "open" ? (
          <>
            <button
              type="button"
              className="vx-button vx-button--secondary"
              aria-label={t("admin.privacy.completeOf", { kind, name: name ?? "" })}
              disabled={disabled}
              onClick={() => onDecide("complete")}
            >
              {t("admin.privacy.complete")}
            </button>
            <button
              type="button"
              className="vx-button vx-button--danger"
              aria-label={t("admin.privacy.refuseOf", { kind, name: name ?? "" })}
              disabled={disabled}
              onClick={() => onDecide("refuse")}
            >
              {t("admin.privacy.refuse")}
            </button>
          </>
        ) : null}
      </div>
    </li>
  );
}

function DecisionForm({
  deps,
  schoolId,
  request,
  decision,
  studentName,
  onDone,
  onCancel,
}: {
  deps: PrivacyDeps;
  schoolId: string;
  request: DataRequest;
  decision: Decision;
  studentName: string;
  onDone(): void;
  onCancel(): void;
}) {
  const { t } = useI18n();
  const runner = useActionRunner();
  const [reason, setReason] = useState("");
  const [confirming, setConfirming] = useState(false);
  const titleId = useId();
  const field = useRef<HTMLTextAreaElement>(null);
  const label = decision === "complete" ? t("admin.privacy.complete") : t("admin.privacy.refuse");
  const valid = reason.trim() !== "";
  // Completing a deletion cannot be taken back: it asks again, naming the student.
  const asks = decision === "complete" && request.kind === "deletion";

  useEffect(() => field.current?.focus(), []);

  const send = async () => {
    setConfirming(false);
    const outcome = await runner.run(() =>
      deps.workspace.decideDataRequest(schoolId, request.id, { decision, reason: reason.trim() }),
    );
    if (outcome?.ok) onDone();
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!valid || runner.busy) return;
    if (asks) setConfirming(true);
    else void send();
  };

  return (
    <form
      className="vx-card vx-stack"
      aria-labelledby={titleId}
      data-testid="privacy-decision"
      onSubmit={submit}
      noValidate
    >
      <h2 id={titleId}>{`${t("admin.privacy.decision")}: ${label}`}</h2>
      <Field label={t("admin.privacy.reason")}>
        {(control) => (
          <textarea
            {...control}
            ref={field}
            data-testid="privacy-reason"
            rows={2}
            maxLength={REASON_MAX}
            required
            value={reason}
            readOnly={runner.busy}
            onChange={(event) => !runner.busy && setReason(event.target.value)}
          />
        )}
      </Field>
      <ActionErrorNotice error={decisionError(runner.error)} />
      <FormActions
        submit={label}
        testId="privacy-save"
        danger={decision === "refuse" || asks}
        ready={valid}
        busy={runner.busy}
        onCancel={onCancel}
      />
      {confirming ? (
        <ConfirmDialog
          testId="privacy-delete"
          title={t("admin.privacy.deleteTitle", { name: studentName })}
          body={t("admin.privacy.deleteBody", { name: studentName })}
          confirmLabel={t("admin.privacy.deleteConfirm", { name: studentName })}
          destructive
          onConfirm={() => void send()}
          onCancel={() => setConfirming(false)}
        />
      ) : null}
    </form>
  );
}
