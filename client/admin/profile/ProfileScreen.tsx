import { useId, useState } from "react";
import type { ChangeEvent, FormEvent } from "react";
import type { ImageLoader } from "../../core/boot/appDeps";
import { initialsOf } from "../../core/frame/brand";
import { useLogo, useReplaceSchoolProfile } from "../../core/frame/schoolBrand";
import { useI18n } from "../../core/i18n/I18nProvider";
import type { MessageKey } from "../../core/i18n/catalog";
import type { Result } from "../../core/result";
import type { MediaSlice, Uploader } from "../../core/service";
import type { SchoolProfile } from "../../core/service/catalogue/profile";
import { ActionErrorNotice } from "../../core/ui/ActionErrorNotice";
import { Field } from "../../core/ui/Field";
import { FormActions } from "../../core/ui/FormActions";
import { ScreenReadView } from "../../core/ui/ScreenReadView";
import { useActionRunner } from "../../core/ui/useActionRunner";
import { useScreenRead } from "../../core/ui/useScreenRead";
import {
  checkLogoFile,
  draftOf,
  invalidFields,
  PROFILE_RULES,
  LOGO_TYPES,
  mergeLogoChange,
  normalise,
  PROFILE_FIELDS,
  type ProfileDraft,
  type ProfileField,
} from "./profileForm";
import "./profile.css";

type ProfileCalls = MediaSlice<{
  profile: "get" | "update" | "grantLogoUpload" | "setLogo" | "removeLogo";
}>;

export interface ProfileDeps {
  profile: ProfileCalls["profile"];
  uploader: Uploader;
  images: ImageLoader;
}

type Saved = "details" | "logo" | "removed";

const LABELS: Record<ProfileField, MessageKey> = {
  displayName: "desktop.profile.field.displayName",
  shortName: "desktop.profile.field.shortName",
  addressLine: "desktop.profile.field.addressLine",
  district: "desktop.profile.field.district",
  boardAffiliation: "desktop.profile.field.boardAffiliation",
  udiseCode: "desktop.profile.field.udiseCode",
  contactEmail: "desktop.profile.field.contactEmail",
  contactPhone: "desktop.profile.field.contactPhone",
};

const INPUT_TYPES: Partial<Record<ProfileField, string>> = {
  contactEmail: "email",
  contactPhone: "tel",
};

export function ProfileScreen({ deps, schoolId }: { deps: ProfileDeps; schoolId: string }) {
  const { t } = useI18n();
  const read = useScreenRead(() => deps.profile.get(schoolId), [deps, schoolId]);
  return (
    <section className="vx-page vx-stack" data-density="compact" data-testid="school-profile">
      <div>
        <p className="vx-profile-eyebrow">{t("desktop.profile.eyebrow")}</p>
        <h1>{t("desktop.profile.title")}</h1>
      </div>
      <p className="vx-admin-lead">{t("desktop.profile.intro")}</p>
      <ScreenReadView state={read.state} reload={read.reload}>
        {(loaded) => (
          <ProfileEditor deps={deps} schoolId={schoolId} loaded={loaded} onReload={read.reload} />
        )}
      </ScreenReadView>
    </section>
  );
}

function ProfileEditor({
  deps,
  schoolId,
  loaded,
  onReload,
}: {
  deps: ProfileDeps;
  schoolId: string;
  loaded: SchoolProfile;
  onReload(): void;
}) {
  const { t, text } = useI18n();
  const runner = useActionRunner();
  const replaceBrand = useReplaceSchoolProfile();
  const [profile, setProfile] = useState(loaded);
  const [draft, setDraft] = useState<ProfileDraft>(() => draftOf(loaded));
  const [rejected, setRejected] = useState<ReadonlySet<string>>(new Set());
  const [saved, setSaved] = useState<Saved | null>(null);
  const formId = useId();
  const invalid = invalidFields(draft);
  const baseline = draftOf(profile);

  const accept = (answer: SchoolProfile, what: Saved, next: ProfileDraft) => {
    setProfile(answer);
    setDraft(next);
    setRejected(new Set());
    setSaved(what);
    replaceBrand(answer);
  };

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (invalid.length > 0) return;
    setSaved(null);
    const request = {
      ...normalise(draft),
      currentAcademicYearId: profile.currentAcademicYearId,
      expectedRevision: profile.revision,
    };
    const outcome = await runner.run(() => deps.profile.update(schoolId, request));
    if (!outcome) return;
    if (outcome.ok) accept(outcome.value, "details", draftOf(outcome.value));
    else setRejected(new Set(outcome.error.fields ?? []));
  };

  const logoChange = async (change: () => Promise<Result<SchoolProfile>>, what: Saved) => {
    setSaved(null);
    const before = profile;
    const outcome = await runner.run(change);
    if (outcome?.ok) accept(outcome.value, what, mergeLogoChange(draft, before, outcome.value));
  };

  const upload = (file: File) => async (): Promise<Result<SchoolProfile>> => {
    const refused = checkLogoFile(file);
    if (refused) return refused;
    const grant = await deps.profile.grantLogoUpload(schoolId, {
      contentType: file.type,
      contentLength: file.size,
    });
    if (!grant.ok) return grant;
    const sent = await deps.uploader.put(grant.value, file);
    if (!sent.ok) return sent;
    return deps.profile.setLogo(schoolId, grant.value.uploadKey, profile.revision);
  };

  const choose = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Emptied at once, so choosing the same file again is noticed.
    event.target.value = "";
    if (file) void logoChange(upload(file), "logo");
  };

  const edit = (field: ProfileField, value: string) => {
    if (runner.busy) return;
    setDraft((current) => ({ ...current, [field]: value }));
    if (rejected.has(field))
      setRejected((current) => new Set([...current].filter((f) => f !== field)));
  };

  return (
    <>
      <LogoCard
        deps={deps}
        profile={profile}
        busy={runner.busy}
        onChoose={choose}
        onRemove={() =>
          void logoChange(() => deps.profile.removeLogo(schoolId, profile.revision), "removed")
        }
      />
      <form
        className="vx-card vx-stack"
        aria-labelledby={formId}
        data-testid="profile-form"
        onSubmit={save}
        noValidate
      >
        <h2 id={formId}>{t("desktop.profile.details")}</h2>
        <div className="vx-profile-fields">
          {PROFILE_FIELDS.map((field) => (
            <ProfileInput
              key={field}
              field={field}
              label={t(LABELS[field])}
              value={draft[field]}
              // A value the service already holds is not flagged until someone edits it.
              flagged={
                rejected.has(field) || (invalid.includes(field) && draft[field] !== baseline[field])
              }
              readOnly={runner.busy}
              onChange={(value) => edit(field, value)}
            />
          ))}
        </div>
        <ActionErrorNotice error={runner.error} />
        {runner.error?.code === "REVISION_CONFLICT" ? (
          <button type="button" className="vx-button vx-button--secondary" onClick={onReload}>
            {t("desktop.common.retry")}
          </button>
        ) : null}
        <div aria-live="polite">
          {saved ? (
            <p className="vx-notice vx-notice--success" data-testid="profile-saved">
              {text(`desktop.profile.saved.${saved}`)}
            </p>
          ) : null}
        </div>
        <FormActions
          submit={t("desktop.profile.save")}
          testId="profile-save"
          ready={invalid.length === 0}
          busy={runner.busy}
        />
      </form>
    </>
  );
}

function ProfileInput({
  field,
  label,
  value,
  flagged,
  readOnly,
  onChange,
}: {
  field: ProfileField;
  label: string;
  value: string;
  flagged: boolean;
  readOnly: boolean;
  onChange(value: string): void;
}) {
  const { t } = useI18n();
  return (
    <Field label={label} error={flagged ? t("desktop.profile.fieldInvalid") : undefined}>
      {(control) => (
        <input
          {...control}
          type={INPUT_TYPES[field] ?? "text"}
          data-testid={`profile-${field}`}
          autoComplete="off"
          maxLength={PROFILE_RULES[field].max}
          value={value}
          readOnly={readOnly}
          onChange={(event) => onChange(event.target.value)}
        />
      )}
    </Field>
  );
}

function LogoCard({
  deps,
  profile,
  busy,
  onChoose,
  onRemove,
}: {
  deps: ProfileDeps;
  profile: SchoolProfile;
  busy: boolean;
  onChoose(event: ChangeEvent<HTMLInputElement>): void;
  onRemove(): void;
}) {
  const { t } = useI18n();
  const headingId = useId();
  const hintId = useId();
  const shown = profile.logo !== null && !profile.logoHidden ? profile.logo.url : null;
  const image = useLogo(deps, shown);
  const alt = t("desktop.brand.logoAlt", { school: profile.displayName });
  return (
    <section className="vx-card vx-stack" aria-labelledby={headingId} data-testid="profile-logo">
      <h2 id={headingId}>{t("desktop.profile.logo")}</h2>
      <div className="vx-profile-logo">
        {image !== null ? (
          <img src={image} alt={alt} width={64} height={64} className="vx-profile-logo__image" />
        ) : (
          <span className="vx-profile-logo__initials" role="img" aria-label={alt}>
            {initialsOf(profile.displayName)}
          </span>
        )}
        <div className="vx-stack-tight">
          {profile.logoHidden ? (
            <p className="vx-notice vx-notice--warning" data-testid="profile-logo-hidden">
              {profile.logoHiddenReason
                ? t("desktop.profile.logoHiddenReason", { reason: profile.logoHiddenReason })
                : t("desktop.profile.logoHidden")}
            </p>
          ) : null}
          <p className="vx-field-hint" id={hintId}>
            {t("desktop.profile.logoHint")}
          </p>
          <div className="vx-cluster">
            <label
              className="vx-button vx-button--secondary vx-file-button"
              data-busy={busy || undefined}
            >
              {profile.logo ? t("desktop.profile.replaceLogo") : t("desktop.profile.uploadLogo")}
              <input
                type="file"
                className="vx-visually-hidden"
                data-testid="profile-logo-file"
                accept={LOGO_TYPES.join(",")}
                aria-describedby={hintId}
                disabled={busy}
                onChange={onChoose}
              />
            </label>
            {profile.logo ? (
              <button
                type="button"
                className="vx-button vx-button--secondary"
                data-testid="profile-logo-remove"
                disabled={busy}
                onClick={onRemove}
              >
                {t("desktop.profile.removeLogo")}
              </button>
            ) : null}
          </div>
        </div>
      </div>
    </section>
  );
}
